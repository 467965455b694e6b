// The snapshot tool: the alert cycle saves one picture per alert kind, update kind and the
// multiple-devices alert; the status cycle needs one device, takes a step's argument slots
// with it, and names its pictures after the slot and the translated text; Ctrl+S numbers
// its pictures from 0.

#include "AttachedDeviceTest.h"
#include "core/DataFolder.h"
#include "core/Language.h"
#include "ui/screens/main/MainWindow.h"
#include "ui/screens/main/UIGrabber.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/toolkit/ThemeRegistry.h"

namespace Linkora::Test
{
namespace
{
/** Runs no box: it records which ran and answers at once, as a user clicking OK would. */
struct BoxRecordingServices : MainWindowServices
{
    int runModalLoop (Modal& box) override
    {
        ++boxesRun;
        return box.getWidth() > 0 ? ModalResult::rightmostButton : ModalResult::noBox;
    }
    int boxesRun = 0;
};

class UIGrabberTest : public AttachedDeviceTest
{
protected:
    void SetUp() override
    {
        AttachedDeviceTest::SetUp();
        buildThemeRegistry();
        UIGrabber::resetForTests();
        auto made = std::make_unique<BoxRecordingServices>();
        services = made.get();
        MainWindow::getInstance()->setServices (std::move (made));
    }

    void TearDown() override
    {
        UIGrabber::resetForTests();
        MainWindow::deleteInstance();
        TrayMenuController::deleteInstance();
        destroyThemeRegistry();
        AttachedDeviceTest::TearDown();
    }

    juce::StringArray savedPictures() const
    {
        juce::StringArray names;
        for (const auto& file : juce::File (getAppDataDirectory() + "pngs").findChildFiles (juce::File::findFiles, false, "*.png"))
            names.add (file.getFileNameWithoutExtension());
        names.sort (false);
        return names;
    }

    void pageDown() { UIGrabber::KeyCatcher().keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey), MainWindow::getInstance()); }

    BoxRecordingServices* services = nullptr;
    VornObjectPtr<FakePluginDevice> band = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
};
} // namespace

TEST_F (UIGrabberTest, TheAlertCycleLeavesAPictureOfEveryAlertUpdatePromptRecordsBoxAndTheMultipleDevicesAlert)
{
    attach (band);
    UIGrabber::cycleThroughAlertBoxes (true);

    juce::StringArray expected;
    for (int kind = 1; kind <= 17; ++kind)
        expected.add ("alert-box-" + juce::String (kind));
    for (int kind = 1; kind <= 10; ++kind)
        expected.add ("update-box-" + juce::String (kind));
    for (const char* reason : { "no-space", "no-permission", "other" })
        expected.add (juce::String ("records-not-saved-box-") + reason);
    expected.add ("multiple-devices-alert-box");
    expected.sort (false);
    EXPECT_EQ (savedPictures(), expected);
    EXPECT_EQ (services->boxesRun, 19 + 10 + 3 + 1) << "two entries of one kind both run; the later picture stays";

    // Without snapshots the boxes still run, and nothing is saved.
    juce::File (getAppDataDirectory() + "pngs").deleteRecursively();
    UIGrabber::cycleThroughAlertBoxes (false);
    EXPECT_TRUE (savedPictures().isEmpty());
}

TEST_F (UIGrabberTest, TheStatusCycleNeedsExactlyOneDevice)
{
    UIGrabber::startStatusCycle (false);
    EXPECT_FALSE (UIGrabber::isStatusCycleActive());
    attach (band);
    UIGrabber::startStatusCycle (false);
    EXPECT_TRUE (UIGrabber::isStatusCycleActive());
}

TEST_F (UIGrabberTest, EachStepUsesUpItsArgumentSlots)
{
    attach (band);
    UIGrabber::startStatusCycle (true);
    auto& panel = MainWindow::getInstance()->getStatusPanel();

    pageDown();
    EXPECT_EQ (panel.getTextLabel().getText(), translate ("MainWindow::starting-up"));
    EXPECT_EQ (UIGrabber::getStepIndex(), 1);
    for (int i = 1; i < 7; ++i)
        pageDown();
    EXPECT_EQ (UIGrabber::getStepIndex(), 7);
    pageDown();  // slots 7 to 9: the result, the recommendation and MORE in one step
    EXPECT_EQ (UIGrabber::getStepIndex(), 10);
    EXPECT_EQ (panel.getMode(), StatusPanel::alternatingButtonMode);

    int steps = 8;
    while (UIGrabber::getStepIndex() < UIGrabber::statusSlotCount)
    {
        pageDown();
        ++steps;
    }
    EXPECT_EQ (savedPictures().size(), steps);
    EXPECT_TRUE (savedPictures().contains (UIGrabber::statusPictureName (7)));
    EXPECT_EQ (panel.getMode(), StatusPanel::textMode) << "the last step: the plain no-connection text";

    // Past the end Page Down is left to the window.
    EXPECT_FALSE (UIGrabber::KeyCatcher().keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey), MainWindow::getInstance()));
}

TEST_F (UIGrabberTest, PictureNamesCarryTheSlotAndTheTextWithoutPercentSpacesOrScopes)
{
    const auto name = UIGrabber::statusPictureName (38);
    EXPECT_TRUE (name.startsWith ("38-"));
    for (const char* banned : { "%", " ", "::" })
        EXPECT_FALSE (name.contains (banned)) << name;
}

TEST_F (UIGrabberTest, CtrlSNumbersItsPicturesFromZero)
{
    UIGrabber::KeyCatcher catcher;
    const auto ctrlS = juce::KeyPress::createFromDescription ("CTRL + S");
    EXPECT_TRUE (catcher.keyPressed (ctrlS, MainWindow::getInstance()));
    EXPECT_TRUE (catcher.keyPressed (ctrlS, MainWindow::getInstance()));
    EXPECT_EQ (savedPictures(), juce::StringArray ({ "snapshot-0", "snapshot-1" }));
}
} // namespace Linkora::Test
