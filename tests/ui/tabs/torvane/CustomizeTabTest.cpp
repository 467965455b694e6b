#include "../../UiTestSupport.h"
#include "WristbandTabFixture.h"

#include "core/Language.h"
#include "core/SitRep.h"
#include "devices/AttributeKeys.h"
#include "models/Wristband.h"
#include "ui/screens/tabs/torvane/TorvaneCustomizeTab.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornTextEditor.h"
#include "ui/toolkit/VornTout.h"

namespace Linkora::Test
{
namespace
{
SitRep reportFor (const char* tab)
{
    SitRep report (SitRep::realmWeb, "Torvane", "the web refused it", false, false, {}, {}, {});
    report.mode = Wristband::reportForSettingsTab;
    report.thirdText = tab;
    return report;
}
} // namespace

// The check boxes show the stat codes of the band's loop in any order, and loading them
// writes nothing back to the band.
TEST_F (WristbandTabTest, CustomizeTabShowsTheLoopAndTheWristWithoutWritingThem)
{
    plugIn();
    struct Case
    {
        const char* loop;  // null: absent
        bool calories, steps;
        unsigned int orientation;
        bool rightHand;
    };
    const Case cases[] = { { "0,1,5,3", true, true, 1, true }, { "7", false, false, 0, false },
                           { nullptr, false, false, 5, true }, { "0,1,3", true, false, 0, false } };
    TorvaneCustomizeTab tab (findTheme ("torvane"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loop != nullptr ? c.loop : "(absent)");
        if (c.loop != nullptr)
            seed (Keys::displayLoop, c.loop);
        else
            fake->setAttributeFromBinary (Keys::displayLoop, nullptr, 0, VornAccess_All);
        seedUInt (Keys::displayOrientation, c.orientation);
        tab.deviceReady();
        EXPECT_EQ (tab.getCaloriesBox().getToggleState(), c.calories);
        EXPECT_EQ (tab.getStepsBox().getToggleState(), c.steps);
        EXPECT_EQ (tab.getRightRadio().getToggleState(), c.rightHand);
        EXPECT_EQ (tab.getLeftRadio().getToggleState(), ! c.rightHand);
        EXPECT_FALSE (written (Keys::displayLoop));
        EXPECT_FALSE (written (Keys::displayOrientation));
    }
}

// A heading too long for its column in German ("Auf dem Armband angezeigte Werte") takes two
// lines at the size of the heading beside it rather than shrinking to a third of it, and
// stays clear of the check boxes under it.
TEST_F (WristbandTabTest, CustomizeTabHeadingsKeepTheirSizeInGerman)
{
    plugIn();
    const ScopedGettext german ("de");
    TorvaneCustomizeTab tab (findTheme ("torvane"));
    tab.setSize (574, 381);
    tab.deviceReady();
    const auto label = [&tab] (const char* name)
    {
        for (auto* child : tab.getChildren())
            if (child->getName() == name)
                return dynamic_cast<juce::Label*> (child);
        return static_cast<juce::Label*> (nullptr);
    };
    auto* loop = label ("stat-loop-label");
    auto* wrist = label ("orientation-label");
    ASSERT_NE (loop, nullptr);
    ASSERT_NE (wrist, nullptr);
    ASSERT_TRUE (loop->getText().startsWith ("Auf dem")) << loop->getText();
    EXPECT_GE (loop->getFont().getHeight(), 0.85f * wrist->getFont().getHeight());
    EXPECT_LE (loop->getBottom(), tab.getCaloriesBox().getY());
    for (const auto& word : juce::StringArray::fromTokens (loop->getText(), " ", {}))
        EXPECT_LE (loop->getFont().getStringWidth (word), loop->getWidth()) << word;
}

TEST_F (WristbandTabTest, CustomizeTabClicksWriteTheLoopAndTheWrist)
{
    plugIn();
    seed (Keys::displayLoop, "0,1");
    seedUInt (Keys::displayOrientation, 0);
    TorvaneCustomizeTab tab (findTheme ("torvane"));
    tab.deviceReady();

    clickAndDeliver (tab.getCaloriesBox());
    EXPECT_EQ (text (Keys::displayLoop), "0,1,3");
    clickAndDeliver (tab.getStepsBox());
    EXPECT_EQ (text (Keys::displayLoop), "0,1,3,5");
    clickAndDeliver (tab.getCaloriesBox());
    clickAndDeliver (tab.getStepsBox());
    EXPECT_EQ (text (Keys::displayLoop), "0,1");

    // The picture and the caption click the radio button, which writes the wrist.
    clickAndDeliver (tab.getRightImage());
    EXPECT_TRUE (tab.getRightRadio().getToggleState());
    EXPECT_EQ (uint (Keys::displayOrientation), 1u);
    clickAndDeliver (tab.getLeftRadio());
    EXPECT_EQ (uint (Keys::displayOrientation), 0u);
    clickAndDeliver (tab.getRightLabel());
    EXPECT_EQ (uint (Keys::displayOrientation), 1u);
}

// SAVE stages a new name on the band and hands the band-name flag to the controller; while
// the change is pending the tab shows the staged name and cannot save again. An unchanged
// name is not sent.
TEST_F (WristbandTabTest, CustomizeTabStagesARenamedBandAndWaitsForTheController)
{
    plugIn();
    seed (Keys::bandName, "Sam's Torvane");
    TorvaneCustomizeTab tab (findTheme ("torvane"));
    tab.deviceReady();
    EXPECT_EQ (tab.getBandNameEditor().getText(), "Sam's Torvane");
    EXPECT_EQ (tab.getBandNameEditor().maxLength, TorvaneCustomizeTab::maxBandNameLength);
    EXPECT_TRUE (tab.getSaveButton().isEnabled());

    clickAndDeliver (tab.getSaveButton());
    EXPECT_FALSE (written (Keys::stagedBandName));
    EXPECT_EQ (userInfo.mask, 0u);
    EXPECT_TRUE (tab.getSaveButton().isEnabled());

    tab.getBandNameEditor().setText ("Morning Band", false);
    clickAndDeliver (tab.getSaveButton());
    EXPECT_EQ (text (Keys::stagedBandName), "Morning Band");
    EXPECT_EQ (text (Keys::bandName), "Sam's Torvane");
    EXPECT_EQ (userInfo.mask, SyncFlag::bandName);
    EXPECT_FALSE (tab.getSaveButton().isEnabled());

    TorvaneCustomizeTab reopened (findTheme ("torvane"));
    reopened.deviceReady();
    EXPECT_EQ (reopened.getBandNameEditor().getText(), "Morning Band");
    EXPECT_FALSE (reopened.getSaveButton().isEnabled());
}

// A name the band cannot take is the tab's to refuse: its message shows under the editor,
// nothing is staged or flagged and SAVE stays usable; a good name then clears the message.
TEST_F (WristbandTabTest, CustomizeTabRefusesANameTheBandCannotTake)
{
    plugIn();
    seed (Keys::bandName, "Sam's Torvane");
    TorvaneCustomizeTab tab (findTheme ("torvane"));
    tab.deviceReady();
    EXPECT_FALSE (tab.getBadNameLabel().isVisible());

    for (const char* refused : { "", "   ", "Tab\there" })
    {
        tab.getBandNameEditor().setText (refused, false);
        clickAndDeliver (tab.getSaveButton());
        EXPECT_TRUE (tab.getBadNameLabel().isVisible()) << refused;
        EXPECT_EQ (tab.getBadNameLabel().getText(), translate ("TorvaneCustomizeTab::band-name-invalid"));
        const auto message = tab.getBadNameLabel().getBounds(), editor = tab.getBandNameEditor().getBounds();
        EXPECT_EQ (message.getX(), editor.getX());
        EXPECT_GE (message.getY(), editor.getBottom());
        EXPECT_LE (message.getY(), editor.getBottom() + 6);
        EXPECT_FALSE (written (Keys::stagedBandName)) << refused;
        EXPECT_EQ (userInfo.mask, 0u);
        EXPECT_TRUE (tab.getSaveButton().isEnabled());
    }

    tab.getBandNameEditor().setText ("Morning Band", false);
    clickAndDeliver (tab.getSaveButton());
    EXPECT_FALSE (tab.getBadNameLabel().isVisible());
    EXPECT_EQ (text (Keys::stagedBandName), "Morning Band");
    EXPECT_EQ (userInfo.mask, SyncFlag::bandName);
}

// A failed rename addressed to this tab drops its flag, forgets the failure and shows the
// band's name again; the main window still shows the report. A report for the goal tab
// changes nothing here.
TEST_F (WristbandTabTest, CustomizeTabDropsAFailedRename)
{
    plugIn();
    seed (Keys::bandName, "Sam's Torvane");
    seed (Keys::stagedBandName, "Morning Band");
    userInfo.mask = SyncFlag::bandName | SyncFlag::futureDailyGoal;
    TorvaneCustomizeTab tab (findTheme ("torvane"));
    tab.deviceReady();
    ASSERT_EQ (tab.getBandNameEditor().getText(), "Morning Band");

    EXPECT_FALSE (tab.offerSituationReport (reportFor ("GoalTab")));
    EXPECT_EQ (userInfo.mask, SyncFlag::bandName | SyncFlag::futureDailyGoal);
    EXPECT_EQ (userInfo.failuresCleared, 0);

    EXPECT_FALSE (tab.offerSituationReport (reportFor ("CustomizeTab")));
    EXPECT_EQ (userInfo.mask, SyncFlag::futureDailyGoal);
    EXPECT_EQ (userInfo.failuresCleared, 1);
    EXPECT_EQ (tab.getBandNameEditor().getText(), "Sam's Torvane");
    EXPECT_TRUE (tab.getSaveButton().isEnabled());
}

TEST_F (WristbandTabTest, CustomizeTabInfoButtonsShowTheirTooltips)
{
    plugIn();
    TorvaneCustomizeTab tab (findTheme ("torvane"));
    ASSERT_NE (tab.getStatLoopTip(), nullptr);
    EXPECT_FALSE (tab.getStatLoopTip()->isVisible());
    auto& info = tab.getStatLoopInfo();
    const juce::MouseEvent enter (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &info,
                                  &info, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    tab.mouseEnter (enter);
    EXPECT_TRUE (tab.getStatLoopTip()->isVisible());
    tab.mouseExit (enter);
    EXPECT_FALSE (tab.getStatLoopTip()->isVisible());
}
} // namespace Linkora::Test
