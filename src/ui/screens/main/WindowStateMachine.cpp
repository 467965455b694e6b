#include "WindowStateMachine.h"
#include "BodyHost.h"
#include "ImprintingHost.h"
#include "MainWindow.h"
#include "ModalBoxRunner.h"
#include "TrayMenuFlags.h"
#include "WindowCommands.h"
#include "WindowFrame.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/screens/main/UIGrabber.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/ThemedButtons.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
constexpr int readyStatusMs = 400;
constexpr int noDeviceNoticeMs = 3000;
constexpr unsigned int imprintComplete = 100;
constexpr int resetTurnMs = 4000;
constexpr int updateTurnMs = 2000;

/** Which factory-reset sub-code each plug-in code of error 52 stands for. */
int resetSubCodeFor (int pluginCode)
{
    switch (pluginCode)
    {
        case -102: return 4;
        case -101: return 5;
        case -100: return 6;
        default: return pluginCode;
    }
}

/** The family of the device, if any; without one, the row of other kinds (its sync words are
    of workouts). */
const DeviceFamily& familyOf (const std::optional<DeviceFacts>& device)
{
    return DeviceFamilies::ofKind (device.has_value() ? device->kindName : juce::String());
}

juce::String tr (const char* key)
{
    return translate (key);
}

/** A state whose only actions are a status text and, for some, closing the drawer. */
struct PlainState
{
    MainWindowState state;
    int mode;          // StatusPanel::textMode, progressMode or alternatingProgressMode
    const char* key;   // null: the uploading text of the device's kind
    bool closesDrawer;
};

constexpr PlainState plainStates[] = {
    { MainWindowState::ConnectingToInternet, StatusPanel::textMode, "MainWindow::connecting-to-vornnet", false },
    { MainWindowState::DownloadingSoftware, StatusPanel::progressMode, "MainWindow::downloading-software-update", false },
    { MainWindowState::UpdatingFirmware, StatusPanel::alternatingProgressMode, "MainWindow::updating-firmware", true },
    { MainWindowState::FirmwareUpdated, StatusPanel::textMode, "MainWindow::firmware-updated", false },
    { MainWindowState::UpdatingGpsPatch, StatusPanel::alternatingProgressMode, "MainWindow::updating-gps-patch", false },
    { MainWindowState::GpsPatchUpdated, StatusPanel::textMode, "MainWindow::gps-patch-updated", false },
    { MainWindowState::UploadingWorkouts, StatusPanel::textMode, nullptr, true },
    { MainWindowState::UploadingWorkoutsWithProgress, StatusPanel::progressMode, nullptr, true },
    { MainWindowState::CheckingEphemeris, StatusPanel::textMode, "MainWindow::checking-ephemeris", false },
    { MainWindowState::UpdatingEphemeris, StatusPanel::progressMode, "MainWindow::updating-ephemeris", false },
    // Nothing checks content on its own; it reads as the satellite check does.
    { MainWindowState::CheckingContent, StatusPanel::textMode, "MainWindow::checking-ephemeris", false },
    { MainWindowState::UpdatingContent, StatusPanel::alternatingProgressMode, "MainWindow::updating-content", false },
    { MainWindowState::ContentUpdated, StatusPanel::textMode, "MainWindow::content-updated", false },
};
} // namespace

WindowStateMachine::WindowStateMachine (MainWindow& window, WindowFrame& frame, BodyHost& body, ImprintingHost& imprinting,
                                        ModalBoxRunner& boxes, TrayMenuFlags& tray, juce::MultiTimer& timers)
    : m_window (window), m_frame (frame), m_body (body), m_imprinting (imprinting), m_boxes (boxes), m_tray (tray), m_timers (timers),
      m_statusAction (MainWindow::noAction)
{
    JUCE_ASSERT_MESSAGE_THREAD
}

void WindowStateMachine::disableDrawer()
{
    m_frame.getDrawerButton().setEnabled (false);
    m_tray.setDrawerCanOpen (false);
}

void WindowStateMachine::setState (MainWindowState state)
{
    LK_LOG (LogInfo, "MainWindow::setState(), m_state = %s, state = %s\n", getStateName (m_state), getStateName (state));
    if (state == m_state)
    {
        LK_LOG (LogDebug, "setState, No State Change, exiting\n");
        return;
    }
    LK_LOG (LogInfo, "setState %s\n", getStateName (state));
    m_tray.setWaitingForDevice (false);
    m_state = state;

    if (showPlainState (state))
        return;

    auto& panel = m_frame.getStatusPanel();
    switch (state)
    {
        case MainWindowState::NoConfigFile:
            m_statusAction = MainWindow::retryAction;
            panel.setTextWithButton (tr ("MainWindow::no-internet-connection"), tr ("ButtonText::TRY AGAIN"));
            break;
        case MainWindowState::NoDevice:
            panel.setText (tr ("MainWindow::starting-up"));
            showNoDevice (true);
            break;
        case MainWindowState::ExpectingDevice:
            panel.setText (tr ("MainWindow::starting-up"));
            showNoDevice (false);
            break;
        case MainWindowState::PreparingDevice:
            panel.setText (tr ("MainWindow::starting-up"));
            LK_LOG (LogInfo, "Device discovered, preparing.\n");
            m_boxes.endShownHeldBox();
            disableDrawer();
            break;
        case MainWindowState::MultipleDevices:
            if (auto box = m_window.getServices().makeMultipleDevicesBox())
                m_boxes.run (box.get());
            // Put away with the devices still there: the panel keeps saying why nothing happens.
            if (m_state == MainWindowState::MultipleDevices)
                panel.setText (tr ("MainWindow::multiple-devices"));
            break;
        case MainWindowState::ResettingDevice:
            m_body.exit();
            m_body.setNavigationLocked (true);
            m_window.repaint();
            m_boxes.stopPolling();
            m_imprinting.factoryResetStarted();
            panel.setAlternatingProgressText (tr ("MainWindow::factory-reset-in-progress"), tr ("MainWindow::do-not-remove-device"),
                                              resetTurnMs, 0.0f);
            m_frame.getFactoryResetButton().setVisible (false);
            disableDrawer();
            m_frame.animateDrawer (false);
            break;
        case MainWindowState::DeviceReady:
            deviceReady();
            break;
        case MainWindowState::DeviceError:
            deviceError();
            break;
        case MainWindowState::FirmwareOsIncompatible:
            runAndQuit (m_window.getServices().makeErrorAlert (91, -1));
            break;
        case MainWindowState::ImprintingReady:
            imprintingReady();
            break;
        case MainWindowState::Starting:
        case MainWindowState::NewDevice:
        default:
            LK_LOG (LogError, "unknown device state %d\n", (int) state);
            break;
    }
}

bool WindowStateMachine::showPlainState (MainWindowState state)
{
    auto& panel = m_frame.getStatusPanel();
    for (const auto& plain : plainStates)
    {
        if (plain.state != state)
            continue;
        const juce::String text = plain.key != nullptr ? tr (plain.key) : uploadingText();
        if (plain.mode == StatusPanel::textMode)
            panel.setText (text);
        else if (plain.mode == StatusPanel::progressMode)
            panel.setProgressText (text, 0.0f);
        else
            panel.setAlternatingProgressText (text, tr ("MainWindow::do-not-remove-device"), updateTurnMs, 0.0f);
        // A band's set-up screen needs the whole window: the steps of a pass that go on under
        // it (the rest of a firmware update that restored the band) leave the window open.
        if (plain.closesDrawer && ! m_imprinting.isActive())
            m_frame.animateDrawer (false);
        return true;
    }
    return false;
}

void WindowStateMachine::showNoDevice (bool startNoDeviceTimer)
{
    if (startNoDeviceTimer)
    {
        m_timers.startTimer (MainWindow::noDeviceTimer, noDeviceNoticeMs);
        // The band being set up is gone (not merely restarting after a reset): its set-up
        // screen goes with it, or it would stand over the next device's window.
        m_imprinting.removeScreen();
    }
    m_frame.showNoDeviceFooter();
    if (startNoDeviceTimer && m_window.getServices().getDeviceCount() == 0)
        m_tray.setWaitingForDevice (true);
    disableDrawer();
    // The drawer's settings were the device's that went: they go with it, and so does an
    // opening of the drawer still waiting for that device's profile. A band's set-up screen
    // kept while the band restarts needs the whole window. Before any device had a body (the
    // window as it starts, open) nothing went, and the window stays as it is.
    m_window.getCommands().cancelDrawerWait();
    const bool deviceWent = m_body.getBody() != nullptr && m_body.isServingDevice();
    m_body.setServingDevice (false);
    if (deviceWent && ! m_imprinting.isActive())
        m_frame.animateDrawer (false);
}

void WindowStateMachine::noDeviceNoticeDue()
{
    m_timers.stopTimer (MainWindow::noDeviceTimer);
    if (m_state == MainWindowState::NoDevice)
        m_frame.getStatusPanel().setText (tr ("MainWindow::no-device-connected"));
}

juce::String WindowStateMachine::uploadingText() const
{
    return tr (familyOf (m_window.getServices().getCurrentDeviceFacts()).statusTexts.uploading);
}

juce::String WindowStateMachine::uploadedText() const
{
    return tr (familyOf (m_window.getServices().getCurrentDeviceFacts()).statusTexts.uploaded);
}

juce::String WindowStateMachine::noNewDataText() const
{
    return tr (familyOf (m_window.getServices().getCurrentDeviceFacts()).statusTexts.noNewData);
}

juce::String WindowStateMachine::syncResultText (const DeviceFacts& device) const
{
    return device.uploadedCount > 0 ? uploadedText() : noNewDataText();
}

void WindowStateMachine::showChargeState (int chargeState)
{
    auto& panel = m_frame.getStatusPanel();
    if (chargeState == 0)
        panel.setText ({});
    else if (chargeState == 1)
        panel.setText (tr ("MainWindow::charging"));
    else if (chargeState == 2)
        panel.setText (tr ("MainWindow::charged"));
}

void WindowStateMachine::enableDrawerForDevice (const std::optional<DeviceFacts>& device)
{
    auto& drawerButton = m_frame.getDrawerButton();
    if (device.has_value() && ! drawerButton.isEnabled())
    {
        m_body.enter();
        drawerButton.setEnabled (true);
    }
    // Shown again only once it holds this device's values.
    if (device.has_value())
        m_body.setServingDevice (true);
    m_tray.setDrawerCanOpen (m_frame.canTrayOpenDrawer());
}

void WindowStateMachine::deviceReady()
{
    auto& services = m_window.getServices();
    auto device = services.getCurrentDeviceFacts();
    if (device.has_value())
        m_body.buildBody (*device);
    enableDrawerForDevice (device);
    if (device.has_value())
    {
        const auto& family = DeviceFamilies::ofKind (device->kindName);
        if (family.isWristband)
        {
            m_body.applyDeviceTheme (*device);
            // A band nobody has set up yet goes through the imprinting screen first.
            if (! device->imprinted && device->imprintState < imprintComplete)
            {
                if (device->imprintState < 3)
                    services.setDeviceClockFromHost();
                if (! m_imprinting.isActive())
                    m_imprinting.setScreen (services.makeImprintingScreen (getScreenHost().getAttachedDevice().get()));
                m_frame.getFactoryResetButton().setVisible (true);
                m_window.setSize (MainWindow::windowWidth, MainWindow::openHeight);
            }
        }
        else
        {
            if (device->restored)
                m_body.setNavigationLocked (false);
            // Pucks the charger holds for the first time are greeted once.
            if (family.isCharger)
            {
                const auto charger = getScreenHost().getAttachedDevice();
                if (auto welcome = services.makeChargerWelcomeBox (charger.get()))
                    if (m_boxes.run (welcome.get()) == ModalResult::rightmostButton)
                        services.markChargerPucksGreeted (charger.get());
            }
        }
    }
    updateReadyStatus();

    device = services.getCurrentDeviceFacts();
    if (m_imprinting.isActive())
        return;
    if (device.has_value() && device->sensorsToCalibrate > 0 && ! services.isAwaitingRetry())
    {
        LK_LOG (LogDebug, "MainWindow:: suggest calibration\n");
        m_calibrationSuggested = true;
        m_statusAction = MainWindow::calibrateAction;
        const auto result = syncResultText (*device);
        const auto suggestion = tr ("MainWindow::calibration-recommended");
        LK_LOG (LogDebug, "ready status: %s / %s\n", result.toRawUTF8(), suggestion.toRawUTF8());
        m_frame.getStatusPanel().setAlternatingTextWithButton (result, suggestion, tr ("ButtonText::MORE"), true);
    }
    if (device.has_value())
        startSnapshotTool();
    m_frame.getFactoryResetButton().setVisible (true);
    m_body.enter();
}

void WindowStateMachine::startSnapshotTool()
{
    // Pictures of every alert and status for checking translations and layouts, on request.
    auto* options = Options::getInstance();
    const bool snapshots = options->getBoolOption ("create-ui-snapshots");
    if (options->getBoolOption ("cycleThroughAlertBoxesOnStartup"))
        UIGrabber::cycleThroughAlertBoxes (snapshots);
    if (options->getBoolOption ("cycleThroughStatusMessagesOnStartup"))
        UIGrabber::startStatusCycle (snapshots);
}

void WindowStateMachine::updateReadyStatus()
{
    const auto device = m_window.getServices().getCurrentDeviceFacts();
    if (! device.has_value() || m_state != MainWindowState::DeviceReady)
        return;
    auto& panel = m_frame.getStatusPanel();
    if (device->restored)
        panel.setText (tr ("MainWindow::device-reset-successful"));
    else if (m_imprinting.isActive())
        m_imprinting.getScreen()->showStatus();
    else if (device->showsUploadResult)
    {
        const auto result = syncResultText (*device);
        // What the user is told of the sync: the log keeps it for whoever asks what was shown.
        LK_LOG (LogDebug, "ready status: %s\n", result.toRawUTF8());
        panel.setText (result);
    }
    else
        showChargeState (device->chargeState);
}

void WindowStateMachine::runAndQuit (std::unique_ptr<Modal> box)
{
    // The program cannot go on with this device: its one button quits. A box that ends
    // otherwise (the device was unplugged, the program ended it) leaves the program running
    // for the next device.
    if (box == nullptr)
        return;
    const int result = m_boxes.run (box.get());
    box.reset();
    if (result == ModalResult::rightmostButton)
        m_window.getServices().quit();
    else
        LK_LOG (LogInfo, "alert ended without its button (%d): not quitting\n", result);
}

void WindowStateMachine::deviceError()
{
    const auto device = m_window.getServices().getCurrentDeviceFacts();
    if (! device.has_value())
        return;
    int error = device->errorNumber, code = device->errorCode;
    if (error == -1)
    {
        error = 52;
        code = 99;
    }
    if (error == 12 || (error == 52 && (code == -100 || code == -101 || code == -102)))
        offerFactoryReset (12, resetSubCodeFor (code));
    else if (error == 52)
        runAndQuit (m_window.getServices().makeErrorAlert (error, code));
}

void WindowStateMachine::offerFactoryReset (int errorNumber, int subCode)
{
    auto& services = m_window.getServices();
    if (! services.getCurrentDeviceFacts().has_value())
        return;
    auto box = services.makeErrorAlert (errorNumber, subCode);
    if (box == nullptr)
        return;
    const int result = m_boxes.run (box.get());
    box.reset();
    if (result == ModalResult::rightmostButton)
    {
        LK_LOG (LogInfo, "reset to factory defaults requested\n");
        services.requestFactoryReset (2);
    }
}

void WindowStateMachine::imprintingReady()
{
    const auto device = m_window.getServices().getCurrentDeviceFacts();
    if (! device.has_value() || ! DeviceFamilies::ofKind (device->kindName).isWristband)
        return;
    m_imprinting.setScreen (m_window.getServices().makeImprintingScreen (getScreenHost().getAttachedDevice().get()));
    m_window.setSize (MainWindow::windowWidth, MainWindow::openHeight);
    m_frame.getFactoryResetButton().setVisible (true);
    enableDrawerForDevice (device);
    m_frame.animateDrawer (true);
}

void WindowStateMachine::newDevice()
{
    auto& services = m_window.getServices();
    const auto device = services.getCurrentDeviceFacts();
    if (! device.has_value())
    {
        LK_LOG (LogError, "MainWindow::newDevice got NULL from DeviceManager::getDevice()\n");
        return;
    }
    if (device->firmwareOsIncompatible)
    {
        setState (MainWindowState::FirmwareOsIncompatible);
        return;
    }
    m_state = MainWindowState::NewDevice;
    m_boxes.endShownHeldBox();
    disableDrawer();
    // A device this configuration does not support keeps the neutral header: the new-device
    // routine deals with it (an update of the program, or nothing it can do).
    if (! device->supported)
        return;
    // The header says at once which family is being taken up; the rest of the theme follows
    // with the device's body once it is ready.
    m_body.showHeaderOf (device->kindName);
    m_frame.placeDeviceNameImage (device->deviceNameImage);
    if (device->userDisplayName.isEmpty())
    {
        if (auto firstUse = services.makeFirstUseScreen (getScreenHost().getAttachedDevice().get()))
        {
            m_boxes.clearQueue();
            m_boxes.queue (std::move (firstUse), false, 0);
        }
    }
}

void WindowStateMachine::statusButtonClicked()
{
    const int action = m_statusAction;
    if (action == MainWindow::retryAction)
    {
        m_statusAction = MainWindow::noAction;
        disableDrawer();
        m_window.getServices().requestRetry();
    }
    else if (action == MainWindow::calibrateAction)
    {
        m_calibrationSuggested = false;
        m_statusAction = MainWindow::noAction;
        m_timers.startTimer (MainWindow::readyStatusTimer, readyStatusMs);
        // One sensor to calibrate: the calibration in one box.
        if (m_window.getCommands().runCalibrationBoxes())
            return;
        // MORE leads to the calibration itself, not to whichever tab was last open; a body
        // without a calibration tab has none to show, and the drawer stays as it is.
        if (m_body.getCalibrationTab() == nullptr)
            return;
        m_body.showTab ("calibrate");
        m_frame.animateDrawer (true);
    }
}

void WindowStateMachine::passingTextEnded()
{
    auto& panel = m_frame.getStatusPanel();
    if (m_state == MainWindowState::DeviceReady && m_window.getServices().getCurrentDeviceFacts().has_value())
        updateReadyStatus();
    else if (m_state == MainWindowState::NoDevice)
        panel.setText (tr (m_timers.isTimerRunning (MainWindow::noDeviceTimer) ? "MainWindow::starting-up" : "MainWindow::no-device-connected"));
    else
        panel.setText ({});
}

void WindowStateMachine::calibrationTabShown()
{
    if (m_calibrationSuggested)
    {
        m_calibrationSuggested = false;
        updateReadyStatus();
    }
}
} // namespace Linkora
