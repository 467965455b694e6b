#include "LinkoraController.h"
#include "core/ConfigFile.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/DeviceManager.h"
#include "models/Wristband.h"
#include "web/WebManagerSupport.h"
#include "web/WebPolling.h"
#include "web/WebServices.h"

#include <exception>

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraController";

namespace
{
constexpr int fastTick = 10, slowTick = 100;
constexpr juce::uint32 expectedDeviceWaitMs = 4000;
constexpr juce::uint32 deviceErrorDelayMs = 2000;
constexpr juce::uint32 pinWaitLimitMs = 10000;
constexpr juce::uint32 tokenWaitLimitMs = 10000;

UserInterface& ui() { return getUserInterface(); }
bool option (const char* name) { return Options::getInstance()->getBoolOption (name); }
} // namespace

//==============================================================================
/** Fetches the PIN and then the one-time token on its own timer, and opens the setup page
    with the token, so that the window keeps painting while the web answers. The device's
    PIN routine has one caller at a time: while the connection routine is inside it, the
    launcher waits for its PIN instead. Without a PIN or a token no page opens: the failure
    becomes the pending situation report. */
class LinkoraController::UrlLauncher : private juce::Timer
{
public:
    explicit UrlLauncher (LinkoraController& owner) : m_owner (owner) {}

    bool isRunning() const { return isTimerRunning(); }

    /** Starts with the PIN when it is not known yet, else with the token. */
    void start()
    {
        m_started = juce::Time::getMillisecondCounter();
        m_fetchingPin = m_owner.m_state.session.pin.isEmpty();
        if (m_fetchingPin)
            LK_LOG (LogError, "m_pin is empty. Calling getPinProtoThread.\n");
        startTimer (fastTick);
    }

    void stop() { stopTimer(); }

private:
    void timerCallback() override
    {
        if (m_fetchingPin)
            fetchPin();
        else
            fetchToken();
    }

    void fetchPin()
    {
        auto& state = m_owner.m_state;
        bool ended = false, returned = false, reported = false, failed = false;
        if (state.pinState == 0 && state.session.pin.isNotEmpty())
            ended = true;  // the connection routine fetched it meanwhile
        else if (state.pinState != 0 || ! m_owner.isConnectionRoutineFetchingPin())
        {
            try
            {
                returned = ended = m_owner.pinRoutine() == routineDone;
            }
            catch (WebException* thrown)
            {
                std::unique_ptr<WebException> failure (thrown);
                ended = reported = true;
                m_owner.setSitRep (std::move (failure));
            }
            catch (LinkoraException* thrown)
            {
                std::unique_ptr<LinkoraException> failure (thrown);
                ended = failed = true;
                LK_LOG (LogError, "getPinProtoThread failed: %s\n", failure->what());
            }
            catch (...)
            {
                ended = failed = true;
                LK_LOG (LogError, "getPinProtoThread failed\n");
            }
        }
        if (! ended && juce::Time::getMillisecondCounter() - m_started <= pinWaitLimitMs)
            return;

        state.pinState = 0;  // given up after the time limit: the device's routine is free again
        if (returned)
            LK_LOG (LogInfo, "getPinProtoThread returned m_pin='%s'\n", secretPrefix (state.session.pin).toRawUTF8());
        if (state.session.pin.isEmpty())
        {
            LK_LOG (LogError, "getPinProtoThread failed to get pin.\n");
            stopTimer();
            // A device without a PIN (a wristband) opens its page without a token: one set up
            // on the web opens the member's own page, which needs none. A PIN fetch that
            // failed opens nothing.
            if (failed)
                m_owner.reportLaunchFailure();
            else if (! reported)
                m_owner.openSetupPage (false);
            return;
        }
        m_fetchingPin = false;
        m_started = juce::Time::getMillisecondCounter();
        fetchToken();
    }

    void fetchToken()
    {
        auto& state = m_owner.m_state;
        bool ended = state.session.token.isNotEmpty();  // a token known already is used again
        try
        {
            if (! ended)
                ended = m_owner.tokenRoutine() == routineDone;
        }
        catch (WebException* thrown)
        {
            std::unique_ptr<WebException> failure (thrown);
            stopTimer();
            m_owner.setSitRep (std::move (failure));
            return;
        }
        catch (LinkoraException* thrown)
        {
            std::unique_ptr<LinkoraException> failure (thrown);
            ended = true;
            LK_LOG (LogError, "generateOneTimeTokenProtoThread failed: %s\n", failure->what());
        }
        catch (...)
        {
            ended = true;
            LK_LOG (LogError, "generateOneTimeTokenProtoThread failed\n");
        }
        if (! ended && juce::Time::getMillisecondCounter() - m_started <= tokenWaitLimitMs)
            return;

        stopTimer();
        state.tokenState = 0;  // given up after the time limit
        m_owner.openSetupPage (true);
    }

    LinkoraController& m_owner;
    juce::uint32 m_started = 0;
    bool m_fetchingPin = false;
};

//==============================================================================
LinkoraController* LinkoraController::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Never deleted: a routine may still reach it while the application shuts down.
    static LinkoraController* instance = new LinkoraController();
    return instance;
}

LinkoraController::~LinkoraController()
{
    LK_LOG (LogDebug, "~LinkoraController\n");
}

void LinkoraController::startRoutine()
{
    setStartTime (juce::Time::getMillisecondCounter());
    startTimer (fastTick);
    // Not a tick later: the first tick came up to its whole interval after the start. Not
    // in this call either: the caller may still be starting up, and a pass can run a box.
    // The controller is never deleted, so the message may hold it. A routine stopped before
    // the message came (a quit at once) is not run again.
    m_routineStopped = false;
    juce::MessageManager::callAsync ([this] {
        if (! m_routineStopped)
            timerCallback();
    });
}

void LinkoraController::stopTimer()
{
    m_routineStopped = true;
    juce::Timer::stopTimer();
    cancelLaunch();
}

void LinkoraController::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (update() == routineDone)
        stopTimer();
}

void LinkoraController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (update() == routineDone)
        stopTimer();
}

int LinkoraController::update()
{
    if (m_running)
        return routineAlreadyRunning;
    if (m_state.quittingOnDetach)
        return routineQuittingOnDetach;

    const juce::ScopedValueSetter<bool> guard (m_running, true);
    try
    {
        return connectRoutine();
    }
    catch (WebException* thrown)
    {
        std::unique_ptr<WebException> failure (thrown);
        handleWebException (std::move (failure));
    }
    catch (LinkoraException* thrown)
    {
        std::unique_ptr<LinkoraException> failure (thrown);
        if (handleLinkoraException (std::move (failure)))
            return routineDone;
    }
    catch (const std::exception& e)
    {
        handleOtherException (e.what());
    }
    catch (...)
    {
        handleOtherException ("unknown exception");
    }
    // Whatever failed is not asked again on the next tick. A step that failed without
    // throwing has started the wait already, and its report came through here.
    if (! isBackingOff())
        noteStepOutcome (true);
    m_state.connectState = countDevices;
    return routineWaiting;
}

//==============================================================================
void LinkoraController::handleWebException (std::unique_ptr<WebException> failure)
{
    LK_LOG (LogError, "connectRoutine caught Web Exception, Service ID = %d, Status Code = %d, Service Error Code = %d\n",
            failure->serviceId, failure->httpStatus, failure->serviceErrorCode);
    setSitRep (std::move (failure));
    m_state.session.webFailure = true;
    m_state.session.failureReported = true;
    m_state.resyncRequested = false;
    takeSitRep();
}

bool LinkoraController::handleLinkoraException (std::unique_ptr<LinkoraException> failure)
{
    auto& session = m_state.session;
    const int code = failure->getCode(), subCode = failure->getSubCode();
    const juce::String text (failure->what());
    LK_LOG (LogError, "connectRoutine caught LinkoraError code=%d, subcode=%d, error='%s'\n", code, subCode, text.toRawUTF8());

    bool quit = false;
    if (code == ErrorPair::accountReset)
    {
        ui().resetToFactoryDefaults (code, subCode);
    }
    else if (code == ErrorPair::unpluggedDuringUpdate && subCode == ErrorPair::unpluggedDuringUpdateSubCode)
    {
        const juce::String deviceName = session.device != nullptr ? juce::String (session.device->getClassName()) : juce::String();
        releaseDevice();
        m_state.deviceCount = m_state.previousDeviceCount = 0;
        ui().setState (MainWindowState::NoDevice);
        const int result = ui().runErrorAlert ({ code, subCode }, deviceName);
        if (result == ModalResult::rightmostButton)
        {
            juce::JUCEApplicationBase::quit();
            m_state.connectState = 0;
            quit = true;
        }
        else if (result == ModalResult::deviceListChanged)
        {
            ui().setState (MainWindowState::PreparingDevice);
        }
    }
    session.webFailure = false;
    session.failureReported = true;
    m_state.resyncRequested = false;
    return quit;
}

void LinkoraController::handleOtherException (const char* what)
{
    LK_LOG (LogError, "connectRoutine caught General Exception: %s\n", what);
    if (hasPendingSitRep())
    {
        // The routine that failed handed over its own report: that one is shown.
        m_state.session.webFailure = true;
        m_state.session.failureReported = true;
        m_state.resyncRequested = false;
        return;
    }
    // Else it comes from what a routine was given and could not use (an answer of the
    // service, most often): the user sees it as unusable data, with TRY AGAIN.
    handleWebException (std::make_unique<WebException> (WebException { 200, 0, 0 }));
}

juce::uint32 LinkoraController::backoffNow() const
{
    return m_backoffClock ? m_backoffClock() : juce::Time::getMillisecondCounter();
}

bool LinkoraController::isBackingOff() const
{
    return m_state.session.backoff.isWaiting (backoffNow());
}

void LinkoraController::noteStepOutcome (bool failed)
{
    auto& backoff = m_state.session.backoff;
    if (! failed)
    {
        backoff.noteSuccess();
        return;
    }
    backoff.noteFailure (backoffNow());
    LK_LOG (LogInfo, "the routine's own work waits %u s after the failure\n", backoff.getDelayMs() / 1000);
}

//==============================================================================
void LinkoraController::adoptDevice (const VornObjectPtr<Device>& device)
{
    cancelLaunch();  // a launch still fetching the PIN was for the last device
    // A new device starts without the last one's PIN, token, failure and device error.
    m_state.session = {};
    m_state.session.device = device;
    m_state.session.newDevice = true;
    resetWebSession();  // the new device's requests start without the last one's cookie
}

void LinkoraController::releaseDevice()
{
    cancelLaunch();
    m_state.session = {};
}

void LinkoraController::startConfigDownload()
{
    // A thread that cannot start is logged there; the next device's connection tries again.
    ConfigFile::getInstance()->startDownload();
}

int LinkoraController::deviceErrorDisplay()
{
    auto& session = m_state.session;
    // The device being served, not whatever the device list holds now.
    const auto& device = session.device;
    if (device == nullptr || device->getCommandState() != Device::stateError || device->isDetached())
    {
        session.deviceErrorPhase = noDeviceError;
        return routineDone;
    }
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (session.deviceErrorPhase == noDeviceError)
    {
        LK_LOG (LogError, "device error detected\n");
        session.deviceErrorStart = now;
        session.deviceErrorPhase = deviceErrorDetected;
    }
    if (session.deviceErrorPhase == deviceErrorDetected && now - session.deviceErrorStart > deviceErrorDelayMs)
    {
        LK_LOG (LogInfo, "device error shown\n");
        ui().setState (MainWindowState::DeviceError);
        session.deviceErrorPhase = deviceErrorShown;
    }
    if (session.deviceErrorPhase == deviceErrorShown && m_state.factoryResetRequest == factoryResetPastDeviceError)
        return routineDone;
    return routineHoldingDeviceError;
}

int LinkoraController::connectRoutine()
{
    if (const int held = deviceErrorDisplay())
        return held;

    auto& session = m_state.session;
    auto* devices = DeviceManager::getInstance();
    LK_ROUTINE_BEGIN (m_state.connectState);

    ui().setState (option ("expect-device") ? MainWindowState::ExpectingDevice : MainWindowState::NoDevice);
    startConfigDownload();

    for (;;)
    {
        restUntilDeviceOrRequest();
        LK_LOG (LogInfo, "waiting for device\n");
        LK_ROUTINE_WAIT_UNTIL (m_state.connectState, waitForDevice,
                               m_state.escapeHatchState == hatchRequested || devices->getNumDevices() > 0
                                   || (option ("expect-device")
                                       && juce::Time::getMillisecondCounter() - m_startTime > expectedDeviceWaitMs));
        startTimer (slowTick);
        if (m_state.escapeHatchState != hatchRequested)
            break;
        LK_LOG (LogInfo, "escape-hatch request detected\n");
        LK_ROUTINE_CALL (m_state.connectState, runEscapeHatch, escapeHatchRoutine());
        if (m_state.escapeHatchState != hatchCancelled)
            break;
        LK_LOG (LogInfo, "escape-hatch cancelled\n");
        m_state.escapeHatchState = hatchNone;
    }

    ui().disableRestoreMenuItem();
    m_state.escapeHatchState = hatchHandled;

    for (;;)
    {
        LK_ROUTINE_ENTRY (countDevices);
        m_state.previousDeviceCount = m_state.deviceCount;
        m_state.deviceCount = devices->getNumDevices();

        if (m_state.deviceCount == 0)
        {
            releaseDevice();
            if (option ("exit-on-detach"))
            {
                m_state.quittingOnDetach = true;
                juce::JUCEApplicationBase::quit();
                LK_ROUTINE_EXIT (m_state.connectState);
            }
            ui().setState (MainWindowState::NoDevice);
            // The device went: the program rests again, as before the first one, until the
            // device list's change message brings another (the device's ticks woke the
            // message thread ten times a second meanwhile, also with the window away).
            juce::Timer::stopTimer();
            LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_state.connectState, waitForAnotherDevice, devices->getNumDevices() > 0,
                                             routineCalleeRunning);
            startTimer (slowTick);
            m_state.factoryResetRequest = 0;
        }
        else if (m_state.deviceCount > 1)
        {
            // Once per change: the routine comes here on every tick while the devices stay.
            if (ui().getState() != MainWindowState::MultipleDevices)
                ui().setState (MainWindowState::MultipleDevices);
            m_state.factoryResetRequest = 0;
            m_state.escapeHatchState = hatchHandled;
            if (session.uploadPending || session.accessTokenPending)
                m_state.resyncRequested = true;
            // The device left alone afterwards is taken up afresh, so that what the window
            // then says of it is its present state, not the result of a sync from before.
            session.newDevice = true;
        }
        else
        {
            {
                auto current = devices->getCurrentDevice();
                if (current != nullptr && current != session.device.get())
                    adoptDevice (current);
            }

            if (m_state.pendingUserInfo.isEmpty() && (session.newDevice || m_state.resyncRequested) && session.device != nullptr)
            {
                session.newDevice = m_state.resyncRequested = false;
                LK_LOG (LogInfo, "device sync\n");
                startTimer (fastTick);
                m_state.newDeviceStart = juce::Time::getMillisecondCounter();
                LK_LOG (LogDebug, "Calling processNewDevice()\n");
                LK_ROUTINE_CALL (m_state.connectState, runNewDevice, processNewDevice());
                LK_LOG (LogDebug, "Back from processNewDevice(). Took %u ms\n", juce::Time::getMillisecondCounter() - m_state.newDeviceStart);
                noteStepOutcome (session.webFailure);
                startTimer (slowTick);
            }
            else if (m_state.previousDeviceCount > 1)
            {
                ui().setState (MainWindowState::DeviceReady);
            }
            else if (m_state.factoryResetRequest != 0 && session.device != nullptr)
            {
                LK_LOG (LogInfo, "resetting to factory defaults\n");
                m_state.factoryResetRequest = 0;
                session.pin.clear();
                session.token.clear();
                m_state.pendingUserInfo.clear();
                ui().setState (MainWindowState::ResettingDevice);
                startTimer (fastTick);
                m_state.restoreSucceeded = false;
                LK_ROUTINE_CALL (m_state.connectState, runFactoryReset,
                                 session.device != nullptr ? session.device->restoreDefaults (m_state.restoreSucceeded) : routineDone);
                if (! m_state.restoreSucceeded && (session.device == nullptr || session.device->isDetached()))
                {
                    LK_LOG (LogInfo, "connectRoutine: factory restore failed. Device unplugged.\n");
                    ui().setState (MainWindowState::ExpectingDevice);
                    startTimer (slowTick);
                    continue;
                }
                ui().setState (MainWindowState::DeviceReady);
                session.webCheckPending = true;
                session.device->endPinRequestWait();  // the user's restore asks afresh
                session.device->startWebChecks();
                session.webFailure = false;
                LK_ROUTINE_CALL (m_state.connectState, refreshPinAfterReset, refreshPinPass (session.device.get()));
                startTimer (slowTick);
                m_state.stepWasReset = true;
            }
            else if (! m_state.pendingUserInfo.isEmpty() && (! session.webFailure || m_state.resyncRequested) && session.device != nullptr)
            {
                LK_LOG (LogInfo, "Setting User Info to web\n");
                ui().setStatusText ("MainWindow::saving");
                LK_ROUTINE_CALL (m_state.connectState, sendUserInfo,
                                 session.device != nullptr ? session.device->setUserInfoProtoThread (m_state.pendingUserInfo) : routineDone);
                ui().refreshCurrentBody();
                if (! m_state.pendingUserInfo.isEmpty())
                    session.webFailure = true;
                noteStepOutcome (session.webFailure);
                ui().setPassingStatusText ("MainWindow::saved");
            }
            else if (session.webCheckPending && session.device != nullptr)
            {
                // Not while a browser launch drives the device's PIN routine: the check drives it too.
                if (session.device->isWebCheckDue() && ! session.webFailure && ! isPinFetchRunning() && ! isBackingOff())
                {
                    LK_LOG (LogDebug, "Doing Web-check\n");
                    LK_ROUTINE_CALL (m_state.connectState, runWebCheck, webCheckRoutine());
                }
                session.webCheckPending = session.device == nullptr || session.device->getUserDisplayName().isEmpty();
            }
            else if (session.profileSyncPending && session.device != nullptr && ! isBackingOff())
            {
                m_state.profileSyncFailed = false;
                LK_ROUTINE_CALL (m_state.connectState, syncProfile,
                                 session.device != nullptr ? session.device->syncProfileProtoThread (m_state.profileSyncFailed) : routineDone);
                if (! m_state.profileSyncFailed)
                    session.profileSyncPending = false;
                noteStepOutcome (m_state.profileSyncFailed);
            }

            // A failure of a step is reported once: the empty web exception stands for it.
            if (! m_state.stepWasReset)
            {
                if (session.webFailure && ! session.failureReported)
                    throw new WebException { 0, 0, 0 };
                takeSitRep();
            }
            m_state.stepWasReset = false;
        }

        LK_ROUTINE_YIELD (m_state.connectState, steadyState, routineWaiting);
    }

    LK_ROUTINE_END (m_state.connectState);
}

//==============================================================================
int LinkoraController::escapeHatchRoutine()
{
    // When a step throws, the routine's state is back at 0; the plug-ins and the device
    // must not stay taken.
    struct EndWhenThrown
    {
        LinkoraController& owner;
        const int exceptions = std::uncaught_exceptions();
        ~EndWhenThrown()
        {
            if (std::uncaught_exceptions() > exceptions)
                owner.endEscapeHatch();
        }
    } guard { *this };
    return escapeHatchSteps();
}

void LinkoraController::endEscapeHatch()
{
    m_state.escapeHatchDevice = nullptr;
    DeviceManager::getInstance()->setPluginEscapeHatch (false);
}

int LinkoraController::escapeHatchSteps()
{
    auto* devices = DeviceManager::getInstance();

    LK_ROUTINE_BEGIN (m_state.escapeHatchRoutineState);
    devices->setPluginEscapeHatch (true);
    m_state.escapeHatchState = hatchBoxShown;
    {
        const bool restore = ui().runEscapeHatchBox() == ModalResult::rightmostButton;
        if (! restore)
            m_state.escapeHatchState = hatchCancelled;
        if (! restore || devices->getNumDevices() != 1)
            goto finish;
    }
    m_state.escapeHatchDevice = devices->getCurrentDevice();
    if (m_state.escapeHatchDevice == nullptr)
        goto finish;

    ui().setState (MainWindowState::ResettingDevice);
    m_state.escapeHatchState = hatchRestoring;
    startTimer (fastTick);
    m_state.hatchRestored = m_state.hatchFollowUp = false;
    // A band in trouble may be restored before its first pass gave it its reset waits.
    m_state.escapeHatchDevice->configureTimeouts (*Options::getInstance());
    LK_ROUTINE_CALL (m_state.escapeHatchRoutineState, hatchRunningRestore,
                     m_state.escapeHatchDevice->escapeHatchProtoThread (m_state.hatchRestored, m_state.hatchFollowUp));
    if (m_state.hatchFollowUp)
    {
        m_state.session.pin.clear();
        m_state.session.token.clear();
        m_state.session.webCheckPending = true;
        m_state.escapeHatchDevice->endPinRequestWait();  // the user's restore asks afresh
        m_state.escapeHatchDevice->startWebChecks();
        m_state.session.webFailure = false;
        LK_ROUTINE_CALL (m_state.escapeHatchRoutineState, hatchRefreshingPin, refreshPinPass (m_state.escapeHatchDevice.get()));
    }
    else if (! m_state.hatchRestored && m_state.escapeHatchDevice->isDetached())
    {
        ui().setState (MainWindowState::ExpectingDevice);
        m_state.escapeHatchState = hatchCancelled;
    }

finish:
    startTimer (slowTick);
    if (m_state.escapeHatchState != hatchCancelled)
        m_state.escapeHatchState = hatchHandled;
    endEscapeHatch();
    LK_ROUTINE_END (m_state.escapeHatchRoutineState);
}

int LinkoraController::webCheckRoutine()
{
    enum { checking = 1239 };
    auto& session = m_state.session;
    LK_ROUTINE_BEGIN (m_state.webCheckState);
    m_state.changedOnWeb = false;
    LK_ROUTINE_CALL (m_state.webCheckState, checking,
                     session.device != nullptr ? session.device->checkWebForChangesProtoThread (session.pin, m_state.changedOnWeb) : routineDone);
    if (m_state.changedOnWeb)
        ui().refreshCurrentBody();
    if (session.device != nullptr)
        session.device->configureNextWebCheck();
    LK_ROUTINE_END (m_state.webCheckState);
}

int LinkoraController::pinRoutine()
{
    enum { fetching = 1303 };
    auto& session = m_state.session;
    LK_ROUTINE_BEGIN (m_state.pinState);
    LK_ROUTINE_CALL (m_state.pinState, fetching,
                     session.device != nullptr ? session.device->getPinProtoThread (1, m_state.pinSucceeded, session.pin) : routineDone);
    LK_ROUTINE_END (m_state.pinState);
}

int LinkoraController::tokenRoutine()
{
    enum { fetching = 1320 };
    auto& session = m_state.session;
    LK_ROUTINE_BEGIN (m_state.tokenState);
    LK_ROUTINE_CALL (m_state.tokenState, fetching,
                     session.device != nullptr
                         ? session.device->generateOneTimeTokenProtoThread (session.pin, session.token, m_state.tokenSucceeded)
                         : routineDone);
    LK_ROUTINE_END (m_state.tokenState);
}

int LinkoraController::refreshPinPass (Device* device)
{
    if (device == nullptr)
        return routineDone;
    // A browser launch is inside the device's PIN routine: let it end before driving it again.
    if (isPinFetchRunning())
        return routineWaiting;
    return device->getPinProtoThread (1, m_state.pinSucceeded, m_state.session.pin);
}

bool LinkoraController::isConnectionRoutineFetchingPin() const
{
    // A sport device's web check drives the device's PIN routine too.
    return m_state.connectState == refreshPinAfterReset
           || (m_state.connectState == runNewDevice && m_newDevice.getState() == NewDeviceRoutine::fetchPin)
           || (m_state.connectState == runEscapeHatch && m_state.escapeHatchRoutineState == hatchRefreshingPin)
           || (m_state.connectState == runWebCheck && m_state.webCheckState != 0);
}

//==============================================================================
void LinkoraController::requestFactoryReset (int kind)
{
    if (DeviceManager::getInstance()->getNumDevices() == 1)
        m_state.factoryResetRequest = kind;
}

void LinkoraController::requestRetry()
{
    LK_LOG (LogInfo, "retry requested\n");
    m_state.resyncRequested = true;
    m_state.session.webFailure = false;
    m_state.session.failureReported = false;
    m_state.session.backoff.endWait();
}

void LinkoraController::requestEscapeHatch()
{
    if (DeviceManager::getInstance()->getNumDevices() != 1 && m_state.escapeHatchState == hatchNone)
    {
        m_state.escapeHatchState = hatchRequested;
        // A routine that rests while it waits for a device takes the request on its next tick.
        if (! m_routineStopped && ! isTimerRunning())
            startTimer (slowTick);
    }
}

void LinkoraController::restUntilDeviceOrRequest()
{
    // Waiting for a device is the program's rest: the device list's change message and the
    // user's restore request run the routine, and no tick wakes the message thread for
    // nothing. Only a wait that ends by itself after a while (an expected device) ticks.
    if (option ("expect-device"))
        startTimer (slowTick);
    else
        juce::Timer::stopTimer();
}

void LinkoraController::setUserInfoFlags (const juce::NamedValueSet& flags)
{
    if (flags.isEmpty())
    {
        m_state.pendingUserInfo.clear();
        return;
    }
    for (const auto& flag : flags)
        m_state.pendingUserInfo.set (flag.name, flag.value);
}

void LinkoraController::removeUserInfoFlags (const juce::NamedValueSet& flags)
{
    for (const auto& flag : flags)
        m_state.pendingUserInfo.remove (flag.name);
}

void LinkoraController::clearUserInfoFailure()
{
    m_state.session.webFailure = false;
    m_state.session.failureReported = false;
}

void LinkoraController::setSitRep (std::unique_ptr<WebException> failure)
{
    // A wristband addresses the report to the settings tab whose change still waits, which
    // then drops it and lets the user save again.
    if (auto* band = dynamic_cast<Wristband*> (m_state.session.device.get()))
        band->setPendingChanges (Wristband::changeMaskOf (m_state.pendingUserInfo));
    // The report takes the exception over.
    std::unique_ptr<SitRep> report (m_state.session.device != nullptr ? m_state.session.device->makeSitRep (failure.release())
                                                                      : new SitRep (failure.release()));
    replacePendingSitRep (std::move (report));
}

void LinkoraController::postSitRep (const juce::String& deviceName, int realm, int errorNumber, int errorSubCode,
                                    const juce::String& text, bool flag1, bool flag2, const juce::String& text1,
                                    const juce::String& text2, const juce::String& text3)
{
    replacePendingSitRep (std::make_unique<SitRep> (realm, deviceName, errorNumber, errorSubCode, text, flag1, flag2, text1, text2, text3));
}

void LinkoraController::postSitRep (const juce::String& deviceName, int realm, const juce::String& text, bool flag1, bool flag2,
                                    const juce::String& text1, const juce::String& text2, const juce::String& text3)
{
    replacePendingSitRep (std::make_unique<SitRep> (realm, deviceName, text, flag1, flag2, text1, text2, text3));
}

void LinkoraController::replacePendingSitRep (std::unique_ptr<SitRep> report)
{
    const juce::ScopedLock lock (m_sitRepLock);
    m_pendingSitRep = std::move (report);
}

void LinkoraController::takeSitRep()
{
    SitRep copy;
    {
        const juce::ScopedLock lock (m_sitRepLock);
        if (m_pendingSitRep == nullptr || m_pendingSitRep->realm == SitRep::realmUnknown)
            return;
        copy = *m_pendingSitRep;
        m_pendingSitRep.reset();
    }
    ui().showSitRep (copy);
}

bool LinkoraController::hasPendingSitRep() const
{
    const juce::ScopedLock lock (m_sitRepLock);
    return m_pendingSitRep != nullptr;
}

//==============================================================================
void LinkoraController::launchUrlWithToken()
{
    if (m_state.session.device == nullptr)
    {
        juce::String url = HttpServers().getBaseUrl();
        if (url.isEmpty())
            return;
        if (! url.endsWithChar ('/'))
            url << "/";
        LK_LOG (LogDebug, "launch to <%s>\n", url.toRawUTF8());
        ui().launchInBrowser (url);
        return;
    }

    if (m_urlLauncher != nullptr && m_urlLauncher->isRunning())
        return;  // an earlier launch still fetches the PIN or the token and opens the page when done
    if (m_state.session.token.isEmpty())
    {
        // The PIN and the token come from the web: fetch them on the timer and open the
        // page when done.
        if (m_urlLauncher == nullptr)
            m_urlLauncher = std::make_unique<UrlLauncher> (*this);
        // The user asked: a wait after the device's last failed PIN request does not hold
        // this one back.
        m_state.session.device->endPinRequestWait();
        m_urlLauncher->start();
        return;
    }
    openSetupPage (true);
}

void LinkoraController::openSetupPage (bool tokenSought)
{
    auto& session = m_state.session;
    if (session.device == nullptr)
        return;
    if (tokenSought && session.token.isEmpty())
    {
        LK_LOG (LogError, "failed to generate token\n");
        reportLaunchFailure();
        return;
    }
    try
    {
        // The web checks follow what the member does on the page: without a browser there is
        // no page, and the user has been told so.
        if (session.device->launchSetupPage (session.token))
            session.device->startWebChecks();
    }
    catch (WebException* thrown)
    {
        std::unique_ptr<WebException> failure (thrown);
        setSitRep (std::move (failure));
    }
}

void LinkoraController::reportLaunchFailure()
{
    // A web failure without an answer to show: the report says the web could not be reached.
    setSitRep (std::make_unique<WebException>());
}

void LinkoraController::cancelLaunch()
{
    if (m_urlLauncher != nullptr)
        m_urlLauncher->stop();
    m_state.pinState = m_state.tokenState = 0;
}

void LinkoraController::resetForTests()
{
    stopTimer();
    m_newDevice.reset();
    m_state = {};
    {
        const juce::ScopedLock lock (m_sitRepLock);
        m_pendingSitRep.reset();
    }
    m_urlLauncher.reset();
    m_backoffClock = nullptr;
}
} // namespace Linkora
