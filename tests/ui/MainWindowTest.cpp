// The main window, driven through its services seam: a fake device, a fake clock and boxes
// that record when they run. Each state's texts, buttons and progress; the drawer animation
// and the eased progress stepped by hand; held boxes in order and one at a time; a device
// that goes while a box is open; and where situation reports end up.

#include "BoxTestSupport.h"
#include "InputTestSupport.h"
#include "NativeWindowProbe.h"
#include "RecordingMenuListener.h"
#include "UiTestSupport.h"
#include "TestSupport.h"
#include "core/Language.h"
#include "core/ProcessConstants.h"
#include "core/ResultCodes.h"
#include "core/ResourceRegistry.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/screens/main/BodyHost.h"
#include "ui/screens/main/ImprintingHost.h"
#include "ui/screens/main/MainWindow.h"
#include "ui/screens/main/ModalBoxRunner.h"
#include "ui/screens/main/ScreensUserInterface.h"
#include "ui/screens/main/SitRepRouter.h"
#include "ui/screens/main/WindowCommands.h"
#include "ui/screens/main/WindowFrame.h"
#include "ui/screens/main/WindowStateMachine.h"
#include "ui/screens/PreparingBox.h"
#include "ui/screens/tabs/LinkoraTab.h"
#include "ui/screens/tabs/TabbedBody.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/BatteryIndicator.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/PointerPolling.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTheme.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace Linkora::Test
{
namespace
{
using State = MainWindowState;

/** A box that only says what it is; the fake services "run" it. */
struct NamedBox : Modal
{
    explicit NamedBox (juce::String nameIn) { setName (nameIn); }
    int runModal() override { return 0; }
};

/** A body that takes situation reports when told to. */
struct ReportTakingBody : BodyComponent
{
    void enter() override { ++entered; }
    void refresh() override {}
    void save() override {}
    void exit() override {}
    bool offerSituationReport (const SitRep&) override { return takesReports; }
    void setNavigationLocked (bool locked) override { navigationLocked = locked; }
    void modalBoxOpening() override { ++boxesOpening; }
    void modalBoxClosed() override { ++boxesClosed; }
    bool takesReports = false, navigationLocked = false;
    int entered = 0, boxesOpening = 0, boxesClosed = 0;
};

struct FakeImprinting : ImprintingScreen
{
    bool isActive() const override { return true; }
    void poll (Device&) override {}
    bool isFinished() const override { return false; }
    bool offerSitRep (const SitRep&, int& result) override
    {
        result = 7;
        return takesReports;
    }
    bool takesReports = true;
};

/** The window's view of the rest of the program, for the tests to set and read. */
struct FakeServices : MainWindowServices
{
    std::optional<DeviceFacts> getCurrentDeviceFacts() const override { return device; }
    int getDeviceCount() const override { return device.has_value() ? 1 : 0; }
    juce::uint32 now() const override { return clock; }
    void quit() override { ++quits; }
    bool isQuitRequested() const override { return false; }
    void requestRetry() override { ++retries; }
    bool isAwaitingRetry() const override { return awaitingRetry; }
    void requestFactoryReset (int kind) override { resets.push_back (kind); }

    std::unique_ptr<Modal> makeErrorAlert (int errorNumber, int subCode) override
    {
        return std::make_unique<NamedBox> ("error " + juce::String (errorNumber) + "/" + juce::String (subCode));
    }
    std::unique_ptr<Modal> makeAlert (const juce::String& text, const juce::String& other, const juce::String& rightmost, int, int,
                                      bool) override
    {
        return std::make_unique<NamedBox> ("alert " + text + " [" + other + "|" + rightmost + "]");
    }
    std::unique_ptr<Modal> makeMultipleDevicesBox() override { return std::make_unique<NamedBox> ("multiple devices"); }
    std::unique_ptr<Modal> makeVersionBox() override { return std::make_unique<NamedBox> ("version"); }
    std::unique_ptr<Modal> makeFactoryResetAlert() override
    {
        return device.has_value() ? std::make_unique<NamedBox> ("factory reset") : nullptr;
    }
    void runReportBox() override { ++reportBoxes; }
    void openHelp (const juce::String& key) override { helpKeys.add (key); }
    void requestProfileSync() override
    {
        ++profileSyncRequests;
        profileSyncRequested = true;
    }
    bool isProfileSyncRequested() const override { return profileSyncRequested; }
    bool isDeviceExpected() const override { return deviceExpected; }
    void requestEscapeHatch() override { ++escapeHatchRequests; }
    std::unique_ptr<Modal> makeFirstUseScreen (Device*) override { return std::make_unique<NamedBox> ("first use"); }
    std::unique_ptr<ImprintingScreen> makeImprintingScreen (Device*) override
    {
        return imprintingScreens ? std::make_unique<FakeImprinting>() : nullptr;
    }
    std::unique_ptr<Modal> makeCalibrationBox (Device*) override
    {
        return calibrationBoxes ? std::make_unique<NamedBox> ("calibration") : nullptr;
    }
    std::unique_ptr<Modal> makeCalibrationCongratulations (Device*) override
    {
        return calibrationBoxes ? std::make_unique<NamedBox> ("congratulations") : nullptr;
    }
    std::unique_ptr<BodyComponent> makeBody (const juce::String& kind, const VornTheme* theme, Device*) override
    {
        ++bodiesMade;
        if (tabbedBodies)
        {
            auto tabbed = std::make_unique<TabbedBody> (theme, kind);
            tabbed->addTab (std::make_unique<LinkoraTab> (theme, "profile"), "MainWindow::profile");
            tabbed->addTab (std::make_unique<LinkoraTab> (theme, "calibrate"), "MainWindow::calibrate");
            tabbed->layoutSideNav();
            lastTabbedBody = tabbed.get();
            return tabbed;
        }
        auto made = std::make_unique<ReportTakingBody>();
        made->setName (kind);
        lastBody = made.get();
        return made;
    }

    int runModalLoop (Modal& box) override
    {
        if (auto* window = MainWindow::getInstanceWithoutCreating())
            maxOpen = juce::jmax (maxOpen, window->getBoxes().isBoxOpen() ? 1 : 0);
        ++open;
        maxOpen = juce::jmax (maxOpen, open);
        shownBoxes.add (box.getName());
        dimmedWhileOpen = MainWindow::getInstance()->getFrame().isDimmed();
        if (whileOpen)
            whileOpen();
        --open;
        return nextResult;
    }

    std::optional<DeviceFacts> device;
    juce::uint32 clock = 1000;
    int quits = 0, retries = 0, open = 0, maxOpen = 0, bodiesMade = 0;
    int reportBoxes = 0, profileSyncRequests = 0, escapeHatchRequests = 0;
    bool profileSyncRequested = false, deviceExpected = false;
    juce::StringArray helpKeys;
    bool awaitingRetry = false, dimmedWhileOpen = false;
    std::vector<int> resets;
    juce::StringArray shownBoxes;
    std::function<void()> whileOpen;
    int nextResult = ModalResult::rightmostButton;
    bool calibrationBoxes = false;   // the shoe-sensor unit's calibration boxes are made
    bool imprintingScreens = false;  // bands get set-up screens
    ReportTakingBody* lastBody = nullptr;
    /** Bodies with a profile and a calibration tab instead of report-taking ones. */
    bool tabbedBodies = false;
    TabbedBody* lastTabbedBody = nullptr;
};

DeviceFacts deviceOfKind (const char* kind)
{
    DeviceFacts facts;
    facts.kindName = kind;
    facts.userDisplayName = "Sam";
    facts.deviceNameImage = "device_name_torvane_png";
    facts.showsUploadResult = juce::String (kind) != "Zylbase";
    return facts;
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildThemeRegistry();
        window = MainWindow::getInstance();
        auto made = std::make_unique<FakeServices>();
        fake = made.get();
        window->setServices (std::move (made));
    }

    void TearDown() override
    {
        MainWindow::deleteInstance();
        TrayMenuController::deleteInstance();
        destroyThemeRegistry();
    }

    /** What the status panel shows now, children by name with their texts. */
    juce::String shownTexts()
    {
        auto& panel = window->getStatusPanel();
        juce::StringArray parts;
        if (panel.getTextLabel().isVisible())
            parts.add (panel.getTextLabel().getText());
        if (panel.getButton().isVisible())
            parts.add ("[" + panel.getButton().getButtonText() + "]");
        if (panel.getProgressLabel().isVisible())
            parts.add (panel.getProgressLabel().getText());
        if (panel.getAlternatingLabel().isVisible())
            parts.add (panel.getAlternatingLabel().getText());
        return parts.joinIntoString (" ");
    }

    /** Lets the drawer animation run to its end on the fake clock. */
    void finishDrawer()
    {
        for (int frame = 0; frame < 20 && (window->getFrame().isDrawerOpening() || window->getFrame().isDrawerClosing()); ++frame)
        {
            window->createComponentSnapshot (window->getLocalBounds());  // a painted frame
            fake->clock += 50;
            window->getFrame().stepDrawer();
        }
    }

    /** Leaves the window in a state that differs from `next`, with the drawer open. */
    void leaveStateBefore (State next)
    {
        window->setState (next == State::ConnectingToInternet ? State::FirmwareUpdated : State::ConnectingToInternet);
        window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
        window->setStatusText ("before");
    }

    ScopedLanguage language { "en" };
    MainWindow* window = nullptr;
    FakeServices* fake = nullptr;
};

juce::String tr (const char* key)
{
    return translate (key);
}

} // namespace

// Every state: the status panel's mode and texts, its alternation, the boxes it runs and
// whether it closes the drawer. States without panel actions leave the panel as it was.
TEST_F (MainWindowTest, EachStateShowsItsTextsButtonsAndProgress)
{
    struct Case
    {
        State state;
        int mode;  // -1: the panel is left as it was
        juce::String texts;
        int turnMs;
        bool closesDrawer;
        const char* box;
    };
    const juce::String doNotRemove = tr ("MainWindow::do-not-remove-device");
    const juce::String uploaded = tr ("MainWindow::torvane-data-successfully-uploaded");
    const Case cases[] = {
        { State::Starting, -1, "before", 0, false, nullptr },
        { State::NoConfigFile, StatusPanel::textWithButtonMode, tr ("MainWindow::no-internet-connection") + " [" + tr ("ButtonText::TRY AGAIN") + "]", 0, false, nullptr },
        // No device has been here yet: the drawer stays (a device that went closes it, below).
        { State::NoDevice, StatusPanel::textMode, tr ("MainWindow::starting-up"), 0, false, nullptr },
        { State::ExpectingDevice, StatusPanel::textMode, tr ("MainWindow::starting-up"), 0, false, nullptr },
        { State::PreparingDevice, StatusPanel::textMode, tr ("MainWindow::starting-up"), 0, false, nullptr },
        { State::NewDevice, -1, "before", 0, false, nullptr },
        // The box put away with the devices still attached: the panel says why nothing happens.
        { State::MultipleDevices, StatusPanel::textMode, tr ("MainWindow::multiple-devices"), 0, false, "multiple devices" },
        { State::ConnectingToInternet, StatusPanel::textMode, tr ("MainWindow::connecting-to-vornnet"), 0, false, nullptr },
        { State::DownloadingSoftware, StatusPanel::progressMode, tr ("MainWindow::downloading-software-update"), 0, false, nullptr },
        { State::UpdatingFirmware, StatusPanel::alternatingProgressMode, tr ("MainWindow::updating-firmware"), 2000, true, nullptr },
        { State::FirmwareUpdated, StatusPanel::textMode, tr ("MainWindow::firmware-updated"), 0, false, nullptr },
        { State::UpdatingGpsPatch, StatusPanel::alternatingProgressMode, tr ("MainWindow::updating-gps-patch"), 2000, false, nullptr },
        { State::GpsPatchUpdated, StatusPanel::textMode, tr ("MainWindow::gps-patch-updated"), 0, false, nullptr },
        { State::UploadingWorkouts, StatusPanel::textMode, tr ("MainWindow::uploading-torvane-data"), 0, true, nullptr },
        { State::UploadingWorkoutsWithProgress, StatusPanel::progressMode, tr ("MainWindow::uploading-torvane-data"), 0, true, nullptr },
        { State::CheckingEphemeris, StatusPanel::textMode, tr ("MainWindow::checking-ephemeris"), 0, false, nullptr },
        { State::UpdatingEphemeris, StatusPanel::progressMode, tr ("MainWindow::updating-ephemeris"), 0, false, nullptr },
        { State::CheckingContent, StatusPanel::textMode, tr ("MainWindow::checking-ephemeris"), 0, false, nullptr },
        { State::UpdatingContent, StatusPanel::alternatingProgressMode, tr ("MainWindow::updating-content"), 2000, false, nullptr },
        { State::ContentUpdated, StatusPanel::textMode, tr ("MainWindow::content-updated"), 0, false, nullptr },
        { State::ResettingDevice, StatusPanel::alternatingProgressMode, tr ("MainWindow::factory-reset-in-progress"), 4000, true, nullptr },
        { State::DeviceReady, StatusPanel::textMode, uploaded, 0, false, nullptr },
        { State::DeviceError, -1, "before", 0, false, "error 12/4" },
        { State::FirmwareOsIncompatible, -1, "before", 0, false, "error 91/-1" },
        { State::ImprintingReady, -1, "before", 0, false, nullptr },
    };
    ASSERT_EQ (std::size (cases), 25u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (getStateName (c.state));
        fake->device = deviceOfKind ("Torvane");
        fake->device->uploadedCount = 3;
        fake->device->errorNumber = 52;
        fake->device->errorCode = -102;
        leaveStateBefore (c.state);
        fake->shownBoxes.clear();

        window->setState (c.state);
        auto& panel = window->getStatusPanel();
        EXPECT_EQ (panel.getMode(), c.mode < 0 ? StatusPanel::textMode : c.mode);
        EXPECT_EQ (shownTexts(), c.texts);
        EXPECT_EQ (panel.getTurnMs(), c.turnMs);
        if (c.mode == StatusPanel::progressMode || c.mode == StatusPanel::alternatingProgressMode)
        {
            EXPECT_EQ (panel.getProgressBar().getShownValue(), 0.0f) << "a new piece of work starts from nothing";
        }
        EXPECT_EQ (window->getFrame().isDrawerClosing(), c.closesDrawer);
        EXPECT_EQ (fake->shownBoxes.joinIntoString (","), juce::String (c.box != nullptr ? c.box : ""));
        if (c.mode == StatusPanel::alternatingProgressMode)
        {
            panel.takeTurn();
            EXPECT_EQ (shownTexts(), doNotRemove);
        }
        finishDrawer();
    }
}

// The same state again changes nothing: no text, no box.
TEST_F (MainWindowTest, AnUnchangedStateDoesNothing)
{
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::MultipleDevices);
    window->setStatusText ("kept");
    window->setState (State::MultipleDevices);
    EXPECT_EQ (fake->shownBoxes.size(), 1);
    EXPECT_EQ (shownTexts(), "kept");
}

// Upload texts by device kind: both bands have their own words; the Sarkel and every other
// device, or none, get the workouts' words.
TEST_F (MainWindowTest, UploadTextsFollowTheDeviceKind)
{
    const std::pair<const char*, bool> kinds[] = { { "Torvane", true }, { "torvane se", true }, { "Sarkel", false },
                                                   { "Kestrow", false }, { nullptr, false } };
    for (const auto& [kind, band] : kinds)
    {
        SCOPED_TRACE (kind != nullptr ? kind : "no device");
        fake->device = kind != nullptr ? std::optional<DeviceFacts> (deviceOfKind (kind)) : std::nullopt;
        EXPECT_EQ (window->getStates().uploadingText(), tr (band ? "MainWindow::uploading-torvane-data" : "MainWindow::uploading-workouts"));
        EXPECT_EQ (window->getStates().uploadedText(), tr (band ? "MainWindow::torvane-data-successfully-uploaded" : "MainWindow::workouts-successfully-uploaded"));
        EXPECT_EQ (window->getStates().noNewDataText(), tr (band ? "MainWindow::no-new-torvane-data" : "MainWindow::no-new-workouts"));
    }
}

// The ready status: a restored device says so; a charger shows its charge; others the
// upload's result. A suggested calibration alternates with the upload result, result first.
TEST_F (MainWindowTest, TheReadyStatusFollowsTheDevice)
{
    struct Case
    {
        const char* what;
        const char* kind;
        bool restored;
        int uploaded, charge, toCalibrate;
        juce::String texts;
    };
    const Case cases[] = {
        { "restored", "Kestrow", true, 3, 0, 0, tr ("MainWindow::device-reset-successful") },
        { "nothing new", "Kestrow", false, 0, 0, 0, tr ("MainWindow::no-new-workouts") },
        { "charger charging", "Zylbase", false, 0, 1, 0, tr ("MainWindow::charging") },
        { "charger charged", "Zylbase", false, 0, 2, 0, tr ("MainWindow::charged") },
        { "charger, no charge", "Zylbase", false, 0, 0, 0, "" },
        { "calibration wanted", "Dalrit", false, 2, 0, 1, tr ("MainWindow::workouts-successfully-uploaded") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = deviceOfKind (c.kind);
        device.restored = c.restored;
        device.uploadedCount = c.uploaded;
        device.chargeState = c.charge;
        device.sensorsToCalibrate = c.toCalibrate;
        fake->device = device;
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceReady);
        EXPECT_EQ (shownTexts(), c.texts);
        EXPECT_EQ (window->getStates().getStatusAction(), c.toCalibrate > 0 ? MainWindow::calibrateAction : MainWindow::noAction);
        if (c.toCalibrate > 0)
        {
            window->getStatusPanel().takeTurn();
            EXPECT_EQ (shownTexts(), tr ("MainWindow::calibration-recommended") + " [" + tr ("ButtonText::MORE") + "]");
        }
        EXPECT_TRUE (window->getFrame().getDrawerButton().isEnabled());
        EXPECT_TRUE (window->getFrame().getFactoryResetButton().isVisible());
    }
}

// "Your settings have been saved." holds for a moment, not for the rest of the run: after a few
// seconds the window shows its state's own status again (here the ready watch's sync result),
// whether the controller said it (through the user interface) or a screen (through the window).
TEST_F (MainWindowTest, APassingStatusGivesWayToTheStatesOwnAfterAFewSeconds)
{
    struct Case
    {
        const char* what;
        const char* key;
        bool fromTheController;
    };
    const Case cases[] = { { "controller", "MainWindow::saved", true }, { "screen", "MainWindow::saved", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = deviceOfKind ("Kestrow");
        device.uploadedCount = 0;
        fake->device = device;
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceReady);
        const juce::String ready = shownTexts();
        ASSERT_EQ (ready, tr ("MainWindow::no-new-workouts"));

        if (c.fromTheController)
            ScreensUserInterface().setPassingStatusText (c.key);
        else
            window->setPassingStatusText (c.key);
        EXPECT_EQ (shownTexts(), tr (c.key));
        const bool gaveWay = waitUntil ([&] { return shownTexts() != tr (c.key); }, 4 * MainWindow::passingTextMs, 20, true);
        EXPECT_TRUE (gaveWay) << "still shown: " << shownTexts();
        EXPECT_EQ (shownTexts(), ready);
    }
}

// DeviceError: -1 stands for 52/99 and quits on its alert's button; the three reset codes of 52 and
// error 12 offer the factory reset, which only the rightmost button asks for.
TEST_F (MainWindowTest, DeviceErrorsOfferTheResetOrEndTheProgram)
{
    struct Case
    {
        int error, code;
        int answer;
        const char* box;
        int quits;
        std::vector<int> resets;
    };
    const Case cases[] = {
        { -1, 0, ModalResult::rightmostButton, "error 52/99", 1, {} },
        { 52, 7, ModalResult::rightmostButton, "error 52/7", 1, {} },
        // Unplugging the device ends the alert without its button: the program waits on.
        { 52, 7, ModalResult::deviceListChanged, "error 52/7", 0, {} },
        { 52, -100, ModalResult::rightmostButton, "error 12/6", 0, { 2 } },
        { 52, -101, ModalResult::otherButton, "error 12/5", 0, {} },
        { 12, 7, ModalResult::rightmostButton, "error 12/7", 0, { 2 } },
        { 30, 1, ModalResult::rightmostButton, "", 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.error) + "/" + juce::String (c.code));
        fake->device = deviceOfKind ("Kestrow");
        fake->device->errorNumber = c.error;
        fake->device->errorCode = c.code;
        fake->shownBoxes.clear();
        fake->resets.clear();
        fake->quits = 0;
        fake->nextResult = c.answer;
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceError);
        EXPECT_EQ (fake->shownBoxes.joinIntoString (","), juce::String (c.box));
        EXPECT_EQ (fake->quits, c.quits);
        EXPECT_EQ (fake->resets, c.resets);
    }
    fake->device.reset();
    fake->shownBoxes.clear();
    window->setState (State::ConnectingToInternet);
    window->setState (State::DeviceError);
    EXPECT_TRUE (fake->shownBoxes.isEmpty()) << "no device, no alert";
}

// No device: after 3000 ms the notice comes, unless the state moved on meanwhile.
TEST_F (MainWindowTest, TheNoDeviceNoticeComesOnlyWhileNoDeviceLasts)
{
    window->setState (State::NoDevice);
    window->timerCallback (MainWindow::noDeviceTimer);
    EXPECT_EQ (shownTexts(), tr ("MainWindow::no-device-connected"));
    EXPECT_TRUE (TrayMenuController::getInstance()->isItemEnabled (TrayMenuController::restoreItem));

    window->setState (State::ExpectingDevice);
    window->setState (State::NoDevice);
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::ConnectingToInternet);
    window->timerCallback (MainWindow::noDeviceTimer);
    EXPECT_EQ (shownTexts(), tr ("MainWindow::connecting-to-vornnet"));
    EXPECT_FALSE (TrayMenuController::getInstance()->isItemEnabled (TrayMenuController::restoreItem));
}

//==============================================================================
// The drawer and the progress

// The drawer eases out over 400 ms: 363 pixels high after 200 ms when opening; a frame only
// after the last one was painted and at most one per 33 ms.
TEST_F (MainWindowTest, TheDrawerEasesThroughTheClockOneFrameAtATime)
{
    const std::tuple<bool, juce::uint32, int> heights[] = {
        { true, 0, 117 }, { true, 200, 363 }, { true, 399, 445 }, { true, 400, 446 }, { true, 9999, 446 },
        { false, 0, 446 }, { false, 200, 200 }, { false, 400, 117 },
    };
    for (const auto& [opening, t, height] : heights)
        EXPECT_EQ (WindowFrame::drawerHeightAt (opening, t), height) << (opening ? "opening " : "closing ") << t;

    fake->device = deviceOfKind ("Kestrow");
    window->getBodyHost().setTheme (findTheme ("original"));  // a theme with a drawer button
    window->getFrame().getDrawerButton().setEnabled (true);
    window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);
    window->getFrame().animateDrawer (true);
    ASSERT_TRUE (window->getFrame().isDrawerOpening());
    const auto paintedFrame = [this] { window->createComponentSnapshot ({ 0, 0, 10, 10 }); };

    paintedFrame();
    fake->clock += 200;
    window->getFrame().stepDrawer();
    EXPECT_EQ (window->getHeight(), 363);
    fake->clock += 100;
    window->getFrame().stepDrawer();
    EXPECT_EQ (window->getHeight(), 363) << "no frame before the last one was painted";
    paintedFrame();
    fake->clock += 10;
    window->getFrame().stepDrawer();
    EXPECT_EQ (window->getHeight(), WindowFrame::drawerHeightAt (true, 310));
    paintedFrame();
    fake->clock += 20;
    window->getFrame().stepDrawer();
    EXPECT_EQ (window->getHeight(), WindowFrame::drawerHeightAt (true, 310)) << "at most one frame per 33 ms";
    paintedFrame();
    fake->clock += 200;
    window->getFrame().stepDrawer();
    EXPECT_EQ (window->getHeight(), MainWindow::openHeight);
    EXPECT_FALSE (window->getFrame().isDrawerOpening());

    window->getFrame().animateDrawer (true);
    EXPECT_FALSE (window->getFrame().isDrawerOpening()) << "an open drawer does not open again";
    window->getFrame().animateDrawer (false);
    finishDrawer();
    EXPECT_EQ (window->getHeight(), MainWindow::closedHeight);
    auto* tray = TrayMenuController::getInstance();
    EXPECT_TRUE (tray->isItemEnabled (TrayMenuController::settingsItem)) << "a closed drawer can be opened from the tray";
    window->getFrame().animateDrawer (true);
    EXPECT_FALSE (tray->isItemEnabled (TrayMenuController::settingsItem));
}

// Progress rises by 0.01 a step and falls at once.
TEST_F (MainWindowTest, ProgressEasesUpAndFallsAtOnce)
{
    window->setState (State::DownloadingSoftware);
    auto& bar = window->getStatusPanel().getProgressBar();
    window->setProgress (0.2);
    while (bar.getShownValue() < bar.getTarget())
        bar.step();
    window->setProgress (0.5);
    EXPECT_NEAR (bar.getShownValue(), 0.21f, 1e-5f);
    for (int i = 0; i < 10; ++i)
        bar.step();
    EXPECT_NEAR (window->getProgress(), 0.31, 1e-5);
    window->setProgress (0.1);
    EXPECT_NEAR (window->getProgress(), 0.1, 1e-5);
}

// Centred, moved by a per cent of the free room; a value beyond 50 either way counts as 0;
// a positive y offset moves the window up.
TEST_F (MainWindowTest, PlacementFollowsTheOffsets)
{
    const std::tuple<juce::Rectangle<int>, int, int, juce::Point<int>> cases[] = {
        { { 0, 0, 1921, 1080 }, 50, 0, { 600 + 600, 317 } },
        { { 0, 0, 1921, 1080 }, 51, 0, { 600, 317 } },
        { { 0, 0, 1921, 1080 }, 0, 10, { 600, 317 - 63 } },
        { { 0, 0, 1921, 1080 }, -50, -51, { 0, 317 } },
        { { 100, 50, 1021, 546 }, 0, 0, { 250, 100 } },
    };
    for (const auto& [parent, x, y, expected] : cases)
        EXPECT_EQ (WindowFrame::placementFor (parent, x, y), expected) << x << " " << y;
}

//==============================================================================
// Boxes

// Held boxes are shown in the order they came, one at a time, each on the second tick that
// finds it ready while the device is ready; a tick inside a running box shows nothing.
TEST_F (MainWindowTest, HeldBoxesShowInOrderAndOneAtATime)
{
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);
    window->getBoxes().queue (std::make_unique<NamedBox> ("first"), true, 1);
    window->getBoxes().queue (std::make_unique<NamedBox> ("second"), true, 2);
    window->getBoxes().queue (std::make_unique<NamedBox> ("not ready"), false, 1);
    fake->whileOpen = [this] {
        window->getBoxes().poll();
        window->getBoxes().poll();
    };

    window->getBoxes().poll();
    EXPECT_TRUE (fake->shownBoxes.isEmpty()) << "the first tick only notes it";
    for (int tick = 0; tick < 10; ++tick)
        window->getBoxes().poll();
    EXPECT_EQ (fake->shownBoxes.joinIntoString (","), "first,second");
    EXPECT_EQ (fake->maxOpen, 1);
    EXPECT_EQ (window->getBoxes().getNumPending(), 1);
    EXPECT_TRUE (fake->dimmedWhileOpen);
    EXPECT_FALSE (window->getFrame().isDimmed());

    window->getBoxes().setHeadReady (true, 0);
    for (int tick = 0; tick < 4; ++tick)
        window->getBoxes().poll();
    EXPECT_EQ (window->getBoxes().getNumPending(), 1) << "a box with nothing to show waits";
}

// The first-use screen is held when the device arrives, before its pictures are in: the
// window asks the box itself when it would show it, not the flags it was queued with.
TEST_F (MainWindowTest, AHeldBoxThatPreparesItselfShowsOnceItIsReady)
{
    struct PreparedBox : NamedBox, PreparingBox
    {
        using NamedBox::NamedBox;
        bool isPrepared() const override { return prepared; }
        int getPreparedItemCount() const override { return items; }
        bool prepared = false;
        int items = 0;
    };
    struct HoldingServices : FakeServices
    {
        std::unique_ptr<Modal> makeFirstUseScreen (Device*) override
        {
            auto box = std::make_unique<PreparedBox> ("first use");
            held = box.get();
            return box;
        }
        PreparedBox* held = nullptr;
    };
    auto made = std::make_unique<HoldingServices>();
    auto* services = made.get();
    window->setServices (std::move (made));
    services->device = deviceOfKind ("Torvane");
    services->device->userDisplayName = "";
    window->getStates().newDevice();
    window->setState (State::DeviceReady);
    ASSERT_NE (services->held, nullptr);
    for (int tick = 0; tick < 4; ++tick)
        window->getBoxes().poll();
    EXPECT_TRUE (services->shownBoxes.isEmpty()) << "still downloading";

    services->held->prepared = true;
    services->held->items = 3;
    for (int tick = 0; tick < 4; ++tick)
        window->getBoxes().poll();
    EXPECT_EQ (services->shownBoxes.joinIntoString (","), "first use");
    EXPECT_FALSE (window->getBoxes().hasPending());
}

// While any box runs, About and Restore are off; afterwards About is on again and Restore
// only when no device is attached.
TEST_F (MainWindowTest, TheTrayItemsFollowTheBoxes)
{
    auto* tray = TrayMenuController::getInstance();
    for (const bool attached : { true, false })
    {
        SCOPED_TRACE (attached ? "attached" : "none");
        fake->device = attached ? std::optional<DeviceFacts> (deviceOfKind ("Kestrow")) : std::nullopt;
        bool aboutInside = true, restoreInside = true;
        fake->whileOpen = [&] {
            aboutInside = tray->isItemEnabled (TrayMenuController::aboutItem);
            restoreInside = tray->isItemEnabled (TrayMenuController::restoreItem);
        };
        NamedBox box ("box");
        window->runModalBox (&box);
        EXPECT_FALSE (aboutInside);
        EXPECT_FALSE (restoreInside);
        EXPECT_TRUE (tray->isItemEnabled (TrayMenuController::aboutItem));
        EXPECT_EQ (tray->isItemEnabled (TrayMenuController::restoreItem), ! attached);
    }
}

// Restore is offered while the window waits without a device. Once the controller has taken a
// device up it withdraws Restore through the seam for the rest of the run, since it answers
// the escape hatch no more: neither the window waiting again after the device is unplugged nor
// the last box closing with none attached offers it again.
TEST_F (MainWindowTest, RestoreWithdrawnThroughTheSeamStaysOffWhenTheWindowWaitsAgain)
{
    auto* tray = TrayMenuController::getInstance();
    const auto restoreOffered = [tray] { return tray->isItemEnabled (TrayMenuController::restoreItem); };
    ScreensUserInterface screens;
    window->setState (State::NoDevice);
    ASSERT_TRUE (restoreOffered());

    fake->device = deviceOfKind ("Torvane");
    screens.disableRestoreMenuItem();
    window->setState (State::ConnectingToInternet);
    EXPECT_FALSE (restoreOffered());

    fake->device.reset();
    window->setState (State::NoDevice);
    EXPECT_FALSE (restoreOffered()) << "waiting again after the unplug";
    NamedBox box ("box");
    window->runModalBox (&box);
    EXPECT_FALSE (restoreOffered()) << "the last box closed with no device attached";
}

// The device goes while a held box is open in a real modal loop: the window's next state ends
// the box at once with 0; nothing inside the loop opens the next held box or runs the same
// one again, and the queue moves on afterwards.
TEST_F (MainWindowTest, ADeviceThatGoesWhileAHeldBoxIsOpenEndsItWithoutReentering)
{
    struct RealServices : FakeServices
    {
        int runModalLoop (Modal& box) override
        {
            ++open;
            maxOpen = juce::jmax (maxOpen, open);
            shownBoxes.add (box.getName());
            const int result = runAnswered (box, whileOpen);
            --open;
            return result;
        }
    };
    auto made = std::make_unique<RealServices>();
    auto* services = made.get();
    window->setServices (std::move (made));
    services->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);

    auto box = std::make_unique<PlainBox> (juce::String(), juce::String(), "OK", window, false);
    box->setName ("first use");
    window->getBoxes().queue (std::move (box), true, 1);
    window->getBoxes().queue (std::make_unique<NamedBox> ("next"), true, 1);
    services->whileOpen = [this, services] {
        services->device.reset();                       // unplugged
        window->setState (State::PreparingDevice);      // ... and the controller says so
        window->getBoxes().poll();
        window->getBoxes().poll();
        window->getBoxes().showPending();                  // even asked directly: not inside a box
    };
    window->getBoxes().showPending();
    EXPECT_EQ (services->shownBoxes.joinIntoString (","), "first use");
    EXPECT_EQ (services->maxOpen, 1);
    EXPECT_FALSE (window->getBoxes().isBoxOpen());
    EXPECT_EQ (window->getBoxes().getNumPending(), 1) << "the next box still waits for a device";
}

//==============================================================================
// Situation reports

// Where a report ends up: the imprinting screen first, alerts for the device flow and for
// reports with their own block, then the body, then the status panel.
TEST_F (MainWindowTest, SituationReportsGoWhereTheyBelong)
{
    struct Case
    {
        const char* what;
        std::function<SitRep()> report;
        bool imprinting, imprintingTakes, bodyTakes;
        int result;
        const char* box;
        juce::String status;
        int action;
    };
    const auto web = [] { return SitRep (new WebException()); };
    const auto notice = [] {
        SitRep r;
        r.realm = SitRep::realmWeb;
        r.text = "Saved on the web";
        return r;
    };
    const auto flow = [] { return SitRep (SitRep::realmDeviceFlow, "Kestrow", 30, 2, "Band not answering", true, false, {}, {}, {}); };
    const auto blocked = [] { return SitRep (SitRep::realmWeb, "Kestrow", "Web says no", false, false, "ButtonText::OK", {}, {}); };
    const auto hardware = [] { return SitRep (SitRep::realmDeviceFlow, "Kestrow", 80, 1, "fault", false, false, {}, {}, {}); };
    const Case cases[] = {
        { "imprinting takes it", flow, true, true, false, 7, "", "before", MainWindow::noAction },
        { "imprinting passes it on", flow, true, false, false, 2, "alert Band not answering [|ButtonText::QUIT]", "before", MainWindow::noAction },
        { "device flow", flow, false, false, true, 2, "alert Band not answering [|ButtonText::QUIT]", "before", MainWindow::noAction },
        { "own block", blocked, false, false, true, 2, "alert Web says no [|ButtonText::OK]", "before", MainWindow::noAction },
        { "hardware fault", hardware, false, false, false, 2, "error 80/1", "before", MainWindow::noAction },
        { "web failure, body takes it", web, false, false, true, 0, "", "before", MainWindow::noAction },
        { "web failure to the status", web, false, false, false, 0, "",
          tr ("MainWindow::no-internet-connection") + " [" + tr ("ButtonText::TRY AGAIN") + "]", MainWindow::retryAction },
        { "notice to the status", notice, false, false, false, 0, "", "Saved on the web", MainWindow::noAction },
    };
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);
    ASSERT_NE (fake->lastBody, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto screen = std::make_unique<FakeImprinting>();
        screen->takesReports = c.imprintingTakes;
        window->getImprinting().setScreen (c.imprinting ? std::move (screen) : nullptr);
        fake->lastBody->takesReports = c.bodyTakes;
        fake->shownBoxes.clear();
        window->setStatusText ("before");
        window->statusButtonClicked();  // any action left from before is used up

        EXPECT_EQ (window->getSitReps().show (c.report()), c.result);
        EXPECT_EQ (fake->shownBoxes.joinIntoString (","), juce::String (c.box));
        EXPECT_EQ (shownTexts(), c.status);
        EXPECT_EQ (window->getStates().getStatusAction(), c.action);
        window->getImprinting().removeScreen();
    }
}

// While an imprinting screen covers the body, only the body's own navigation is locked (the
// body stays enabled); a body made meanwhile starts locked; the screen's going unlocks it.
TEST_F (MainWindowTest, TheBodysNavigationIsLockedWhileAnImprintingScreenCoversIt)
{
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);
    auto* first = fake->lastBody;
    ASSERT_NE (first, nullptr);
    EXPECT_FALSE (first->navigationLocked);

    window->getImprinting().setScreen (std::make_unique<FakeImprinting>());
    EXPECT_TRUE (first->navigationLocked);
    EXPECT_TRUE (first->isEnabled());

    fake->device = deviceOfKind ("Dalrit");
    window->setState (State::ConnectingToInternet);
    window->setState (State::DeviceReady);
    ASSERT_EQ (fake->bodiesMade, 2);
    auto* second = fake->lastBody;
    EXPECT_TRUE (second->navigationLocked);

    window->getImprinting().removeScreen();
    EXPECT_FALSE (second->navigationLocked);
    EXPECT_TRUE (second->isEnabled());
}

// A band restored by its firmware update gets its set-up screen in the whole window; the rest
// of the update and of the pass goes on under the screen and leaves the window open (without
// a set-up screen, the same states close the drawer).
TEST_F (MainWindowTest, ASetUpScreenKeepsTheWholeWindowThroughTheRestOfThePass)
{
    fake->imprintingScreens = true;
    for (auto closing : { State::UpdatingFirmware, State::UploadingWorkouts, State::UploadingWorkoutsWithProgress })
    {
        SCOPED_TRACE (getStateName (closing));
        fake->device = deviceOfKind ("Torvane");
        window->setState (State::ConnectingToInternet);
        window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);

        window->setState (State::ImprintingReady);
        ASSERT_TRUE (window->getImprinting().isActive());
        finishDrawer();
        EXPECT_EQ (window->getHeight(), MainWindow::openHeight);

        window->setState (closing);
        EXPECT_FALSE (window->getFrame().isDrawerClosing());
        finishDrawer();
        window->setState (State::FirmwareUpdated);
        window->setState (State::DeviceReady);
        finishDrawer();
        EXPECT_EQ (window->getHeight(), MainWindow::openHeight);
        window->getImprinting().removeScreen();
    }
}

// A band unplugged while its set-up screen shows takes the screen with it: the next device's
// window is not covered by a screen for a band that is gone. A band that only restarts after
// a reset (the window expects it back) keeps its screen.
TEST_F (MainWindowTest, AnImprintingScreenGoesWithItsBandButNotWhileTheBandRestarts)
{
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);
    auto screen = std::make_unique<FakeImprinting>();
    auto* shown = screen.get();
    window->getImprinting().setScreen (std::move (screen));
    ASSERT_EQ (window->getImprinting().getScreen(), shown);

    window->setState (State::ExpectingDevice);
    EXPECT_EQ (window->getImprinting().getScreen(), shown);

    fake->device.reset();
    window->setState (State::NoDevice);
    EXPECT_EQ (window->getImprinting().getScreen(), nullptr);
}

// The suggestion to calibrate ends when the user reaches the calibration tab, by its side
// button or by the status's MORE, which opens the drawer on that tab.
TEST_F (MainWindowTest, TheCalibrationSuggestionLeadsToTheCalibrationTabAndEndsThere)
{
    fake->tabbedBodies = true;
    const juce::String recommended = tr ("MainWindow::calibration-recommended");
    for (const bool byMore : { false, true })
    {
        SCOPED_TRACE (byMore ? "MORE" : "side button");
        fake->device = deviceOfKind (byMore ? "Dalrit" : "Kestrow");
        fake->device->sensorsToCalibrate = 1;
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceReady);
        auto* body = fake->lastTabbedBody;
        ASSERT_NE (body, nullptr);
        ASSERT_NE (window->getBodyHost().getCalibrationTab(), nullptr);
        EXPECT_EQ (window->getBodyHost().getCalibrationTab()->getBodyName(), "calibrate");
        EXPECT_TRUE (window->getStates().isCalibrationSuggested());
        EXPECT_EQ (body->getBodyName(), "profile");

        if (byMore)
            window->statusButtonClicked();
        else
            body->getSideNavButton (1)->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (body->getBodyName(), "calibrate");
        EXPECT_FALSE (window->getStates().isCalibrationSuggested());
        EXPECT_FALSE (shownTexts().contains (recommended)) << shownTexts();
    }
}

// MORE with exactly one sensor to calibrate offers the calibration in one box, and its
// congratulations only once it was applied; with several the calibration tab serves.
TEST_F (MainWindowTest, MoreWithOneSensorToCalibrateOffersTheOneBoxCalibration)
{
    fake->tabbedBodies = true;
    fake->calibrationBoxes = true;
    const struct
    {
        int sensors, result;
        const char* boxes;
        const char* tabShown;
    } cases[] = {
        { 1, ModalResult::rightmostButton, "calibration,congratulations", "profile" },
        { 1, ModalResult::otherButton, "calibration", "profile" },
        { 2, ModalResult::rightmostButton, "", "calibrate" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sensors) + " sensors, result " + juce::String (c.result));
        fake->shownBoxes.clear();
        fake->nextResult = c.result;
        fake->device = deviceOfKind ("Dalrit");
        fake->device->sensorsToCalibrate = c.sensors;
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceReady);
        ASSERT_EQ (window->getStates().getStatusAction(), MainWindow::calibrateAction);
        window->statusButtonClicked();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (fake->shownBoxes.joinIntoString (","), c.boxes);
        ASSERT_NE (fake->lastTabbedBody, nullptr);
        EXPECT_EQ (fake->lastTabbedBody->getBodyName(), c.tabShown);
        EXPECT_FALSE (window->getStates().isCalibrationSuggested());
        finishDrawer();
    }
}

// MORE, clicked on the status panel, opens the drawer only on a calibration tab: a body
// without one keeps the drawer as it is.
TEST_F (MainWindowTest, MoreOpensTheDrawerOnlyOnACalibrationTab)
{
    for (const bool withCalibrationTab : { true, false })
    {
        SCOPED_TRACE (withCalibrationTab ? "a calibration tab" : "no calibration tab");
        fake->tabbedBodies = withCalibrationTab;
        fake->device = deviceOfKind ("Dalrit");
        fake->device->sensorsToCalibrate = 2;
        fake->device->hasWorkoutLoop = ! withCalibrationTab;  // a body of its own for each case
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceReady);
        window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);
        ASSERT_EQ (window->getStates().getStatusAction(), MainWindow::calibrateAction);
        ASSERT_EQ (window->getBodyHost().getCalibrationTab() != nullptr, withCalibrationTab);

        auto& more = window->getStatusPanel().getButton();
        more.triggerClick();
        dispatchUntil ([this] { return window->getStates().getStatusAction() != MainWindow::calibrateAction; });
        EXPECT_EQ (window->getStates().getStatusAction(), MainWindow::noAction);
        EXPECT_EQ (window->getFrame().isDrawerOpening(), withCalibrationTab);
        if (withCalibrationTab)
        {
            EXPECT_EQ (fake->lastTabbedBody->getBodyName(), "calibrate");
        }
        finishDrawer();
        EXPECT_EQ (window->getHeight(), withCalibrationTab ? MainWindow::openHeight : MainWindow::closedHeight);
    }
}

// A report the controller hands over from inside its pass is shown once the pass has
// returned, so the routine never waits inside the alert it caused.
TEST_F (MainWindowTest, AReportHandedOverLaterIsShownOnceThePassHasReturned)
{
    fake->device = deviceOfKind ("Kestrow");
    window->getSitReps().showLater (SitRep (SitRep::realmDeviceFlow, "Kestrow", "gone", false, false, {}, {}, {}));
    EXPECT_TRUE (fake->shownBoxes.isEmpty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (fake->shownBoxes.joinIntoString (","), "alert gone [|ButtonText::OK]");
}

// A new device: one whose firmware cannot run here goes to FirmwareOsIncompatible at once;
// one the configuration does not support keeps the neutral header and gets no first-use box;
// one nobody has set up yet gets the first-use box, held until it can be shown.
TEST_F (MainWindowTest, ANewDeviceIsPreparedForOnlyWhenItCanBeServed)
{
    struct Case
    {
        const char* what;
        bool firmwareOsIncompatible, supported;
        const char* displayName;
        State state;
        bool nameShown, firstUseHeld;
        const char* boxes;
    };
    const Case cases[] = {
        { "set up", false, true, "Sam", State::NewDevice, true, false, "" },
        { "not supported", false, false, "", State::NewDevice, false, false, "" },
        { "firmware not for this system", true, true, "", State::FirmwareOsIncompatible, false, false, "error 91/-1" },
        { "not set up", false, true, "", State::NewDevice, true, true, "" },
    };
    const auto deviceName = getResourceImage ("device_name_torvane_png");
    const auto bandHeader = findTheme ("torvane")->getHeaderImage();
    ASSERT_FALSE (bandHeader == window->getBodyHost().getHeaderImage());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window->setState (State::ExpectingDevice);
        fake->shownBoxes.clear();
        fake->nextResult = ModalResult::deviceListChanged;  // the alert ends without quitting
        fake->device = deviceOfKind ("Torvane");
        fake->device->userDisplayName = c.displayName;
        fake->device->supported = c.supported;
        fake->device->firmwareOsIncompatible = c.firmwareOsIncompatible;
        window->getStates().newDevice();
        EXPECT_EQ (window->getState(), c.state);
        const auto* image = &window->getFrame().getDeviceNameImage();
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getImage() == deviceName, c.nameShown);
        // The family's header comes with its name, before the device is ready.
        if (c.nameShown)
        {
            EXPECT_TRUE (window->getBodyHost().getHeaderImage() == bandHeader);
        }
        EXPECT_EQ (window->getBoxes().hasPending(), c.firstUseHeld);
        EXPECT_EQ (fake->shownBoxes.joinIntoString (","), c.boxes);
    }
}

// The firmware installer's thread sets a state, a progress and a text: none of it touches the
// window on that thread; all of it is made on the message thread, in order.
TEST_F (MainWindowTest, ChangesFromAnotherThreadAreMadeOnTheMessageThread)
{
    fake->device = deviceOfKind ("Torvane");
    window->setState (State::ConnectingToInternet);
    window->setStatusText ("before");
    std::thread installer ([this] {
        window->setState (State::UpdatingFirmware);
        window->setProgress (0.5);
    });
    installer.join();
    EXPECT_EQ (window->getState(), State::ConnectingToInternet);
    EXPECT_EQ (shownTexts(), "before");

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (window->getState(), State::UpdatingFirmware);
    EXPECT_FLOAT_EQ (window->getStatusPanel().getProgressBar().getTarget(), 0.5f);

    std::thread other ([this] { window->setStatusText ("MainWindow::saving"); });
    other.join();
    EXPECT_FALSE (shownTexts().contains (tr ("MainWindow::saving")));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (shownTexts(), tr ("MainWindow::saving"));
}

// After shutdown another thread's change goes nowhere: neither the post nor the user
// interface's call makes a window, on that thread or on the message thread.
TEST_F (MainWindowTest, ChangesFromAnotherThreadNeverMakeAWindow)
{
    MainWindow::deleteInstance();
    window = nullptr;
    std::thread installer ([] {
        ScreensUserInterface screens;
        screens.setState (State::UpdatingFirmware);
        screens.setStatusText ("MainWindow::saving");
        screens.setProgress (0.5);
    });
    installer.join();
    EXPECT_EQ (MainWindow::getInstanceWithoutCreating(), nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (MainWindow::getInstanceWithoutCreating(), nullptr);
}

// An alert made from a report: an empty message becomes "unspecified error"; a retry gives
// TRY AGAIN and CANCEL, and its rightmost button asks for the retry only while the controller
// waits for one; a quit-after report quits on the rightmost button.
TEST_F (MainWindowTest, AlertsFromReportsChooseTheirButtons)
{
    fake->device = deviceOfKind ("Kestrow");
    SitRep empty;
    empty.realm = SitRep::realmWeb;
    window->getSitReps().alertFrom (empty);
    EXPECT_EQ (fake->shownBoxes[0], "alert unspecified error [|ButtonText::OK]");

    fake->awaitingRetry = true;
    window->getSitReps().alertFrom (SitRep (new WebException()));
    EXPECT_EQ (fake->shownBoxes[1], "alert " + tr ("MainWindow::no-internet-connection") + " [ButtonText::CANCEL|ButtonText::TRY AGAIN]");
    EXPECT_EQ (fake->retries, 1);
    fake->awaitingRetry = false;
    window->getSitReps().alertFrom (SitRep (new WebException()));
    EXPECT_EQ (fake->retries, 1);

    window->getSitReps().alertFrom (SitRep (SitRep::realmDeviceFlow, "Kestrow", "gone", true, false, {}, {}, {}));
    EXPECT_EQ (fake->quits, 1);
    fake->nextResult = ModalResult::otherButton;
    window->getSitReps().alertFrom (SitRep (SitRep::realmDeviceFlow, "Kestrow", "gone", true, false, {}, {}, {}));
    EXPECT_EQ (fake->quits, 1);
}

// A second device of the same kind keeps the body; another kind replaces body and theme; the
// Sarkel shares the band's theme. A shoe-sensor unit with a workout loop has one tab more, so
// it does not inherit the body of one without (nor the other way round).
TEST_F (MainWindowTest, BodiesAndThemesFollowTheDeviceKind)
{
    const std::tuple<const char*, bool, const char*, int> steps[] = {
        { "Kestrow", false, "original", 1 }, { "kestrow", false, "original", 1 }, { "Sarkel", false, "torvane", 2 },
        { "Zylbase", false, "zyl", 3 },      { "Dalrit", false, "original", 4 },  { "Dalrit", true, "original", 5 },
        { "Dalrit", true, "original", 5 },   { "Dalrit", false, "original", 6 },
    };
    for (const auto& [kind, workoutLoop, theme, bodies] : steps)
    {
        SCOPED_TRACE (juce::String (kind) + (workoutLoop ? " with a workout loop" : ""));
        fake->device = deviceOfKind (kind);
        fake->device->hasWorkoutLoop = workoutLoop;
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceReady);
        EXPECT_EQ (fake->bodiesMade, bodies);
        EXPECT_EQ (window->getTheme(), findTheme (theme));
    }
    EXPECT_EQ (BodyHost::themeForKind ({}), findTheme ("default"));
}

//==============================================================================
// Translations

// Every status text a state shows is translated, in English and in German.
TEST_F (MainWindowTest, NoStatusKeyReachesTheScreenUntranslated)
{
    for (const char* code : { "en", "de" })
    {
        // Only the words change: the fonts the themes were built with stay.
        const ScopedGettext inLanguage (code);
        SCOPED_TRACE (code);
        for (int s = 0; s <= (int) State::ImprintingReady; ++s)
        {
            const auto state = (State) s;
            for (const char* kind : { "Torvane", "Kestrow" })
            {
                fake->device = deviceOfKind (kind);
                fake->device->sensorsToCalibrate = 1;
                leaveStateBefore (state);
                window->setState (state);
                for (int turn = 0; turn < 2; ++turn)
                {
                    EXPECT_FALSE (shownTexts().contains ("::")) << getStateName (state) << ": " << shownTexts();
                    window->getStatusPanel().takeTurn();
                }
                finishDrawer();
            }
        }
        window->setState (State::NoDevice);
        window->timerCallback (MainWindow::noDeviceTimer);
        EXPECT_FALSE (shownTexts().contains ("::")) << shownTexts();
        if (juce::String (code) == "de")
        {
            EXPECT_NE (tr ("MainWindow::starting-up"), "Starting up...") << "German has its own words";
        }
    }
}
// The first showing: the native window has the window's style, title and icon, shows, and
// the window's keys work without a click into it.
TEST_F (MainWindowTest, ANewWindowShowsWithItsStyleTitleAndIconAndTakesTheKeys)
{
    ASSERT_TRUE (hasResource ("icon_32x32_png"));
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getStyleFlags(), window->getDesktopWindowStyleFlags());
    EXPECT_EQ (nativeWindowTitle (*peer), juce::String (applicationName));
    EXPECT_TRUE (nativeWindowHasIcon (*peer));
    EXPECT_TRUE (window->isShowing());
    EXPECT_TRUE (waitUntil ([this] { return window->hasKeyboardFocus (true); }, 5000, 5, true));
}

// Hidden, the window has no native window (and so no frame timer of the toolkit's, which
// would wake the program at the display's refresh rate); brought forward, it gets one with
// the style, title, icon and place it had, takes the keyboard focus again and has kept its
// state and texts. Twice, so that a window that came back can leave again.
TEST_F (MainWindowTest, AHiddenWindowGivesUpItsNativeWindowAndComesBackAsItWas)
{
    ASSERT_TRUE (hasResource ("icon_32x32_png"));
    window->setState (State::NoDevice);
    window->setStatusText ("kept");
    window->setBounds (40, 30, MainWindow::windowWidth, MainWindow::closedHeight);
    const auto bounds = window->getBounds();
    const auto texts = shownTexts();
    // A text field anywhere (a box's) has the toolkit follow the pointer ten times a second;
    // away, nothing of the program is on the screen to point at.
    juce::TextEditor field;
    ASSERT_TRUE (PointerPolling::isPolling());

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        window->hide();
        EXPECT_TRUE (window->isHidden());
        EXPECT_EQ (window->getPeer(), nullptr);
        EXPECT_FALSE (PointerPolling::isPolling());

        window->bringToFront();
        EXPECT_FALSE (window->isHidden());
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        EXPECT_EQ (peer->getStyleFlags(), window->getDesktopWindowStyleFlags());
        EXPECT_EQ (nativeWindowTitle (*peer), juce::String (applicationName));
        EXPECT_TRUE (nativeWindowHasIcon (*peer));
        EXPECT_EQ (window->getBounds(), bounds);
        EXPECT_TRUE (window->isShowing());
        EXPECT_TRUE (waitUntil ([this] { return window->hasKeyboardFocus (true); }, 5000, 5, true));
        EXPECT_EQ (window->getState(), State::NoDevice);
        EXPECT_EQ (shownTexts(), texts);
        EXPECT_TRUE (PointerPolling::isPolling());
    }
}

//==============================================================================
// The window's own actions

TEST_F (MainWindowTest, TheVersionLabelAndAboutShowTheVersionBoxBetweenTheBodysHooks)
{
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);
    ASSERT_NE (fake->lastBody, nullptr);
    auto* body = fake->lastBody;

    window->getFrame().getVersionLabel().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    window->menuAbout();
    EXPECT_EQ (fake->shownBoxes, juce::StringArray ({ "version", "version" }));
    EXPECT_EQ (body->boxesOpening, 2);
    EXPECT_EQ (body->boxesClosed, 2);
}

// The version stands in one line in the footer's left column beside the battery, in every
// language and each family's theme: "バージョン 6.6.21" once broke after its word. Its letters
// stand no lower than the footer's Latin ones. LINKORA_PICTURES_DIR keeps each footer.
TEST (MainWindowFooter, TheVersionStandsInOneLineBesideTheBatteryInEveryLanguage)
{
    for (const char* code : { "en", "de", "es", "fr", "pl", "pt_BR", "ru", "ja", "ko", "zh_CN", "zh_TW" })
    {
        SCOPED_TRACE (code);
        ScopedLanguage language (code);
        buildThemeRegistry();
        auto* window = MainWindow::getInstance();
        auto made = std::make_unique<FakeServices>();
        auto* fake = made.get();
        window->setServices (std::move (made));
        window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
        const auto latin = VornFonts::forText (*ThemeFonts::shared (ThemeFonts::Shared::gothamBook12), "Version 6.6.21");
        for (const char* kind : { "Torvane", "Kestrow", "Zylbase" })
        {
            SCOPED_TRACE (kind);
            fake->device = deviceOfKind (kind);
            window->setState (State::ConnectingToInternet);
            auto& frame = window->getFrame();
            auto& version = frame.getVersionLabel();
            // The version as the configuration document has it shown: without the document the
            // window shows the build's own number, 6.6.21.118, which takes two lines in every
            // language beside the battery, as it may.
            version.setButtonText (translate ("MainWindow::v%s").replace ("%s", "6.6.21"));
            window->setState (State::DeviceReady);
            ASSERT_TRUE (frame.getBatteryIndicator().isVisible() || window->getTheme()->getBatteryImages().empty());
            EXPECT_LE (version.getCaptionWidth(), version.getWidth()) << version.getButtonText() << " breaks into two lines";
            EXPECT_LE (version.getRight(), window->getTheme()->getBodyBounds().getX());
            EXPECT_GE (VornFonts::getTextHeight (version.getFont(), version.getButtonText(), VornFonts::tallestInkMode),
                       VornFonts::getTextHeight (latin, "Version 6.6.21", VornFonts::tallestInkMode));
            // The footer's left column as the window draws it, from its foot to the body's top.
            const auto footer = window->getLocalArea (&version, version.getLocalBounds()).withX (0).withRight (window->getTheme()->getBodyBounds().getX() + 60);
            keepPicture (window->createComponentSnapshot (footer.expanded (0, 20).getIntersection (window->getLocalBounds())),
                         juce::String ("footer-") + code + "-" + juce::String (kind).toLowerCase());
        }
        MainWindow::deleteInstance();
        TrayMenuController::deleteInstance();
        destroyThemeRegistry();
    }
}

TEST_F (MainWindowTest, OnlyAConfirmedFactoryResetIsRequested)
{
    const struct { int answer; std::vector<int> requests; bool locked; } cases[] = {
        { ModalResult::rightmostButton, { 1 }, true },
        { ModalResult::otherButton, {}, false },
        { ModalResult::deviceListChanged, {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        fake->device = deviceOfKind ("Torvane");
        fake->resets.clear();
        window->setState (State::DeviceReady);
        window->getBodyHost().setNavigationLocked (false);
        fake->nextResult = c.answer;
        window->getCommands().confirmFactoryReset();
        EXPECT_EQ (fake->shownBoxes[fake->shownBoxes.size() - 1], "factory reset");
        EXPECT_EQ (fake->resets, c.requests);
        EXPECT_EQ (window->getBodyHost().isNavigationLocked(), c.locked);
        window->setState (State::NoDevice);
    }
    fake->device.reset();
    fake->shownBoxes.clear();
    window->getCommands().confirmFactoryReset();
    EXPECT_TRUE (fake->shownBoxes.isEmpty()) << "no device, no question";
}

TEST_F (MainWindowTest, HelpAsksForThePageOfTheTabShown)
{
    fake->tabbedBodies = true;
    fake->device = deviceOfKind ("Dalrit");
    window->setState (State::DeviceReady);
    ASSERT_NE (fake->lastTabbedBody, nullptr);
    fake->lastTabbedBody->showTab ("calibrate");
    window->getCommands().openHelp();
    window->setState (State::NoDevice);
    fake->device.reset();
    window->getCommands().openHelp();
    EXPECT_EQ (fake->helpKeys, juce::StringArray ({ "calibrate", "calibrate" }))
        << "the body stays with the window after the device goes";
}

TEST_F (MainWindowTest, RestoreFromTheTrayAsksForTheEscapeHatchOnlyWhenNothingElseGoesOn)
{
    const struct { bool device; State state; bool expected; int requests; } cases[] = {
        { false, State::NoDevice, false, 1 },
        { true, State::NoDevice, false, 0 },
        { false, State::ExpectingDevice, false, 0 },
        { false, State::NoDevice, true, 0 },
    };
    for (const auto& c : cases)
    {
        fake->device.reset();
        window->setState (State::ConnectingToInternet);
        window->setState (c.state);
        if (c.device)
            fake->device = deviceOfKind ("Torvane");
        fake->deviceExpected = c.expected;
        fake->escapeHatchRequests = 0;
        window->menuRestore();
        EXPECT_EQ (fake->escapeHatchRequests, c.requests) << (int) c.state << " device " << c.device << " expected " << c.expected;
    }
}

TEST_F (MainWindowTest, TheDrawerOpensOnceTheProfileIsSyncedAndTheWindowRunsMeanwhile)
{
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);
    window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);
    window->getFrame().getDrawerButton().setEnabled (true);

    window->menuSettings();
    EXPECT_EQ (fake->profileSyncRequests, 1);
    EXPECT_TRUE (window->getCommands().isWaitingForProfileSync());
    EXPECT_FALSE (window->getFrame().isDrawerOpening());
    window->getFrame().getDrawerButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (fake->profileSyncRequests, 1) << "a second click while waiting asks nothing more";

    // Messages keep flowing while the drawer waits; the sync ends, and the drawer opens.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    EXPECT_FALSE (window->getFrame().isDrawerOpening());
    fake->profileSyncRequested = false;
    EXPECT_TRUE (waitUntil ([this] { return window->getFrame().isDrawerOpening(); }, 5000, 5, true));
    EXPECT_FALSE (window->getCommands().isWaitingForProfileSync());
    finishDrawer();

    // Open: Settings does nothing, the drawer button closes it.
    window->menuSettings();
    EXPECT_EQ (fake->profileSyncRequests, 1);
}

// The drawer waits for the profile sync five seconds on the clock, however late the looks at
// it come on a busy message thread (it counted fifty looks, and waited six to nine seconds);
// meanwhile the status shows the wait, and then again what it showed before.
TEST_F (MainWindowTest, TheDrawerShowsItsWaitForTheProfileAndEndsItOnTheClock)
{
    constexpr juce::uint32 longestWaitMs = 5000;
    fake->device = deviceOfKind ("Kestrow");
    window->setState (State::DeviceReady);
    const auto ready = shownTexts();
    window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);
    window->getFrame().getDrawerButton().setEnabled (true);
    auto& panel = window->getStatusPanel();

    window->menuSettings();
    EXPECT_EQ (panel.getMode(), StatusPanel::progressMode);
    EXPECT_EQ (shownTexts(), tr ("MainWindow::opening-settings"));
    EXPECT_EQ (panel.getProgressBar().getTarget(), 0.0f);

    // Nobody signed in to this watch: its profile sync never ends, and only the clock does.
    fake->clock += longestWaitMs / 2;
    ASSERT_TRUE (waitUntil ([&] { return panel.getProgressBar().getTarget() >= 0.5f; }, 5000, 5, true)) << "the bar follows the wait";
    EXPECT_FALSE (window->getFrame().isDrawerOpening());
    fake->clock += longestWaitMs / 2 - 1;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    EXPECT_FALSE (window->getFrame().isDrawerOpening()) << "not before the wait is up";
    fake->clock += 1;
    EXPECT_TRUE (waitUntil ([this] { return window->getFrame().isDrawerOpening(); }, 3000, 5, true))
        << "the wait is up on the clock, whatever the count of looks";
    EXPECT_FALSE (window->getCommands().isWaitingForProfileSync());
    EXPECT_EQ (shownTexts(), ready);
    finishDrawer();
}

// A device unplugged with the drawer open: its body stops taking input and hides at once,
// the drawer shuts, and an opening still waiting for its profile is called off. The next
// device's body shows once that device is ready, never before, with the device's values.
TEST_F (MainWindowTest, ADeviceGoneTakesItsBodyAlongUntilTheNextIsReady)
{
    struct Case
    {
        const char* what;
        State gone;
        bool setUpScreen;  // a band's set-up screen stands (the band only restarts)
        bool shuts;
    };
    const Case cases[] = {
        { "unplugged", State::NoDevice, false, true },
        { "unplugged from its set-up screen", State::NoDevice, true, true },
        { "expected back", State::ExpectingDevice, false, true },
        { "expected back under its set-up screen", State::ExpectingDevice, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fake->device = deviceOfKind ("Kestrow");
        window->setState (State::ConnectingToInternet);
        window->setState (State::DeviceReady);
        auto* body = fake->lastBody;
        ASSERT_NE (body, nullptr);
        window->setSize (MainWindow::windowWidth, MainWindow::openHeight);
        if (c.setUpScreen)
            window->getImprinting().setScreen (std::make_unique<FakeImprinting>());
        ASSERT_TRUE (body->isVisible() && body->isEnabled());

        fake->device.reset();
        window->setState (c.gone);
        EXPECT_FALSE (body->isEnabled());
        EXPECT_FALSE (body->isVisible());
        EXPECT_EQ (window->getFrame().isDrawerClosing(), c.shuts);
        finishDrawer();
        EXPECT_EQ (window->getHeight(), c.shuts ? MainWindow::closedHeight : MainWindow::openHeight);

        // The next device of the kind keeps the body, which shows again once it is entered.
        fake->device = deviceOfKind ("Kestrow");
        window->getStates().newDevice();
        window->setState (State::PreparingDevice);
        EXPECT_FALSE (body->isVisible()) << "not under the next device's header";
        const int entered = body->entered;
        window->setState (State::DeviceReady);
        EXPECT_EQ (fake->lastBody, body);
        EXPECT_GT (body->entered, entered);
        EXPECT_TRUE (body->isVisible() && body->isEnabled());
        window->getImprinting().removeScreen();
    }

    // Gone while the drawer waited for its profile: the drawer stays shut.
    window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);
    window->menuSettings();
    ASSERT_TRUE (window->getCommands().isWaitingForProfileSync());
    fake->device.reset();
    window->setState (State::NoDevice);
    EXPECT_FALSE (window->getCommands().isWaitingForProfileSync());
    fake->clock += 10000;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_FALSE (window->getFrame().isDrawerOpening());
    EXPECT_EQ (shownTexts(), tr ("MainWindow::starting-up"));

    // A body of another kind built for the next device shows with it.
    fake->device = deviceOfKind ("Dalrit");
    window->setState (State::DeviceReady);
    ASSERT_NE (fake->lastBody, nullptr);
    EXPECT_EQ (fake->lastBody->getName(), "Dalrit");
    EXPECT_TRUE (fake->lastBody->isVisible() && fake->lastBody->isEnabled());
}

TEST_F (MainWindowTest, TheDrawerLooksForItsNextFrameOncePerFrameNotEveryMillisecond)
{
    fake->device = deviceOfKind ("Kestrow");
    window->getBodyHost().setTheme (findTheme ("original"));
    window->setSize (MainWindow::windowWidth, MainWindow::closedHeight);
    window->getFrame().animateDrawer (true);
    EXPECT_EQ (window->getTimerInterval (MainWindow::drawerTimer), MainWindow::frameMs);
}

// A click on the status text is a click on the header (dragged, and its right click opens the
// menu); the status button alone takes its own clicks.
TEST_F (MainWindowTest, TheStatusTextIsHeaderOnlyItsButtonTakesClicks)
{
    auto& panel = window->getStatusPanel();
    panel.setText ("a long status text that fills the panel");
    const auto centre = panel.getBounds().getCentre();
    EXPECT_EQ (window->getComponentAt (centre), window);

    panel.setTextWithButton ("retry?", "TRY AGAIN");
    const auto button = window->getLocalArea (&panel.getButton(), panel.getButton().getLocalBounds()).getCentre();
    EXPECT_EQ (window->getComponentAt (button), &panel.getButton());
}

TEST (TrayMenu, ItsFiveItemsInOrderWithTheirFlagsAndWhatEachDoes)
{
    RecordingMenuListener recorder;
    auto* tray = TrayMenuController::getInstance();
    tray->setItemEnabled (TrayMenuController::settingsItem, true);
    tray->setItemEnabled (TrayMenuController::restoreItem, false);
    const auto menu = tray->buildMenu();
    const struct { int id; const char* key; bool enabled; } items[] = {
        { 1, "AppleMenu::About VornNet Linkora...", true },
        { 2, "AppleMenu::Settings...", true },
        { 3, "AppMenu::Report...", true },
        { 4, "AppMenu::Restore...", false },
        { 5, "AppleMenu::Quit VornNet Linkora", true },
    };
    juce::PopupMenu::MenuItemIterator it (menu);
    for (const auto& item : items)
    {
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().itemID, item.id);
        EXPECT_EQ (it.getItem().text, translate (item.key));
        EXPECT_EQ (it.getItem().isEnabled, item.enabled);
        EXPECT_FALSE (it.getItem().isTicked);
    }
    EXPECT_FALSE (it.next());

    tray->setListener (&recorder);
    for (int id : { 0, 1, 2, 3, 4, 6, -1 })
        tray->dispatch (id);
    tray->setListener (nullptr);
    tray->dispatch (1);
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "about", "settings", "report", "restore" }));
    TrayMenuController::deleteInstance();
}

} // namespace Linkora::Test
