#include "LinkoraController.h"
#include "core/ConfigFile.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "NewDeviceRoutine.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/DeviceManager.h"
#include "web/WebManagerSupport.h"
#include "web/WebPolling.h"
#include "web/WebServices.h"

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraController";

namespace
{
constexpr int fastTick = 10, slowTick = 100;
constexpr juce::uint32 expectedDeviceWaitMs = 4000;
constexpr juce::uint32 deviceErrorDelayMs = 2000;
constexpr juce::uint32 pinWaitLimitMs = 10000;

UserInterface& ui() { return getUserInterface(); }
bool option (const char* name) { return Options::getInstance()->getBoolOption (name); }
} // namespace

//==============================================================================
/** Fetches the PIN on its own timer, then opens the setup page, so that the window keeps
    painting while the web answers. The device's PIN routine has one caller at a time:
    while the connection routine is inside it, the launcher waits for its PIN instead. */
class LinkoraController::UrlLauncher : private juce::Timer
{
public:
    explicit UrlLauncher (LinkoraController& owner) : m_owner (owner) {}

    bool isRunning() const { return isTimerRunning(); }

    void start()
    {
        m_started = juce::Time::getMillisecondCounter();
        LK_LOG (LogError, "m_pin is empty. Calling getPinProtoThread.\n");
        startTimer (10);
    }

    void stop() { stopTimer(); }

private:
    void timerCallback() override
    {
        bool ended = false, returned = false;
        if (m_owner.m_pinState == 0 && m_owner.m_pin.isNotEmpty())
            ended = true;  // the connection routine fetched it meanwhile
        else if (m_owner.m_pinState != 0 || ! m_owner.isConnectionRoutineFetchingPin())
        {
            try
            {
                returned = ended = m_owner.pinRoutine() == 0;
            }
            catch (WebException* failure)
            {
                ended = true;
                m_owner.setSitRep (failure);
            }
            catch (LinkoraException* failure)
            {
                ended = true;
                LK_LOG (LogError, "getPinProtoThread failed: %s\n", failure->what());
                delete failure;
            }
            catch (...)
            {
                ended = true;
                LK_LOG (LogError, "getPinProtoThread failed\n");
            }
        }
        if (! ended && juce::Time::getMillisecondCounter() - m_started <= pinWaitLimitMs)
            return;

        stopTimer();
        m_owner.m_pinState = 0;  // given up after the time limit: the device's routine is free again
        if (returned)
            LK_LOG (LogInfo, "getPinProtoThread returned m_pin='%s'\n", secretPrefix (m_owner.m_pin).toRawUTF8());
        if (m_owner.m_pin.isEmpty())
            LK_LOG (LogError, "getPinProtoThread failed to get pin.\n");
        m_owner.openSetupPage();
    }

    LinkoraController& m_owner;
    juce::uint32 m_started = 0;
};

//==============================================================================
LinkoraController* LinkoraController::getInstance()
{
    // Never deleted: a routine may still reach it while the application shuts down.
    static LinkoraController* instance = new LinkoraController();
    return instance;
}

LinkoraController::~LinkoraController()
{
    LK_LOG (LogDebug, "~LinkoraController\n");
}

void LinkoraController::stopTimer()
{
    juce::Timer::stopTimer();
    cancelLaunch();
}

void LinkoraController::timerCallback()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    if (update() == 0)
        stopTimer();
}

void LinkoraController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    if (update() == 0)
        stopTimer();
}

int LinkoraController::update()
{
    if (m_running)
        return 32;
    if (m_quittingOnDetach)
        return 64;

    const juce::ScopedValueSetter<bool> guard (m_running, true);
    try
    {
        return connectRoutine();
    }
    catch (WebException* failure)
    {
        handleWebException (failure);
    }
    catch (LinkoraException* failure)
    {
        if (handleLinkoraException (failure))
            return 0;
    }
    catch (...)
    {
        handleOtherException();
    }
    m_connectState = countDevices;
    return routineWaiting;
}

//==============================================================================
void LinkoraController::handleWebException (WebException* failure)
{
    LK_LOG (LogError, "connectRoutine caught Web Exception, Service ID = %d, Status Code = %d, Service Error Code = %d\n",
            failure->serviceId, failure->httpStatus, failure->serviceErrorCode);
    setSitRep (failure);
    m_webFailure = true;
    m_failureReported = true;
    m_resyncRequested = false;
    takeSitRep();
}

bool LinkoraController::handleLinkoraException (LinkoraException* failure)
{
    const int code = failure->getCode(), subCode = failure->getSubCode();
    const juce::String text (failure->what());
    delete failure;
    LK_LOG (LogError, "connectRoutine caught LinkoraError code=%d, subcode=%d, error='%s'\n", code, subCode, text.toRawUTF8());

    bool quit = false;
    if (code == 12)
    {
        ui().resetToFactoryDefaults (code, subCode);
    }
    else if (code == 2020 && subCode == 1)
    {
        const juce::String deviceName = m_currentDevice != nullptr ? juce::String (m_currentDevice->getClassName()) : juce::String();
        releaseDevice();
        m_deviceCount = m_previousDeviceCount = 0;
        ui().setState (MainWindowState::NoDevice);
        const int result = ui().runErrorAlert ({ code, subCode }, deviceName);
        if (result == 2)
        {
            juce::JUCEApplicationBase::quit();
            m_connectState = 0;
            quit = true;
        }
        else if (result == 4)
        {
            ui().setState (MainWindowState::PreparingDevice);
        }
    }
    m_webFailure = false;
    m_failureReported = true;
    m_resyncRequested = false;
    return quit;
}

void LinkoraController::handleOtherException()
{
    LK_LOG (LogError, "connectRoutine caught General Exception\n");
    m_webFailure = true;
    m_failureReported = true;
    m_resyncRequested = false;
}

//==============================================================================
void LinkoraController::adoptDevice (const VornObjectPtr<Device>& device)
{
    cancelLaunch();  // a launch still fetching the PIN was for the last device
    m_currentDevice = device;
    m_webFailure = m_failureReported = false;  // a new device starts without the last one's failure
    m_pin.clear();
    m_token.clear();
    m_softwareUpdatePending = m_firmwareUpdatePending = m_uploadPending = true;
    m_profileSyncPending = m_accessTokenPending = true;
    m_newDevice = true;
    m_deviceErrorPhase = 0;
    resetWebSession();  // the new device's requests start without the last one's cookie
}

void LinkoraController::releaseDevice()
{
    cancelLaunch();
    m_currentDevice = nullptr;
    m_webFailure = m_failureReported = false;
}

void LinkoraController::startConfigDownload()
{
    ConfigFile::getInstance()->startThread();
}

int LinkoraController::deviceErrorDisplay()
{
    // The device being served, not whatever the device list holds now.
    const auto& device = m_currentDevice;
    if (device == nullptr || device->getCommandState() != Device::stateError || device->isDetached())
    {
        m_deviceErrorPhase = 0;
        return 0;
    }
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (m_deviceErrorPhase == 0)
    {
        LK_LOG (LogError, "device error detected\n");
        m_deviceErrorStart = now;
        m_deviceErrorPhase = 1;
    }
    if (m_deviceErrorPhase == 1 && now - m_deviceErrorStart > deviceErrorDelayMs)
    {
        LK_LOG (LogInfo, "device error shown\n");
        ui().setState (MainWindowState::DeviceError);
        m_deviceErrorPhase = 2;
    }
    if (m_deviceErrorPhase == 2 && m_factoryResetRequest == 2)
        return 0;
    return routineHoldingDeviceError;
}

int LinkoraController::connectRoutine()
{
    if (const int held = deviceErrorDisplay())
        return held;

    auto* devices = DeviceManager::getInstance();
    LK_ROUTINE_BEGIN (m_connectState);

    ui().setState (option ("expect-device") ? MainWindowState::ExpectingDevice : MainWindowState::NoDevice);
    startConfigDownload();

    for (;;)
    {
        startTimer (slowTick);
        LK_LOG (LogInfo, "waiting for device\n");
        LK_ROUTINE_WAIT_UNTIL (m_connectState, waitForDevice,
                               m_escapeHatchState == hatchRequested || devices->getNumDevices() > 0
                                   || (option ("expect-device")
                                       && juce::Time::getMillisecondCounter() - m_startTime > expectedDeviceWaitMs));
        if (m_escapeHatchState != hatchRequested)
            break;
        LK_LOG (LogInfo, "escape-hatch request detected\n");
        LK_ROUTINE_CALL (m_connectState, runEscapeHatch, escapeHatchRoutine());
        if (m_escapeHatchState != hatchCancelled)
            break;
        LK_LOG (LogInfo, "escape-hatch cancelled\n");
        m_escapeHatchState = hatchNone;
    }

    ui().disableRestoreMenuItem();
    m_escapeHatchState = hatchHandled;

    for (;;)
    {
        LK_ROUTINE_ENTRY (countDevices);
        m_previousDeviceCount = m_deviceCount;
        m_deviceCount = devices->getNumDevices();

        if (m_deviceCount == 0)
        {
            releaseDevice();
            if (option ("exit-on-detach"))
            {
                m_quittingOnDetach = true;
                juce::JUCEApplicationBase::quit();
                LK_ROUTINE_EXIT (m_connectState);
            }
            ui().setState (MainWindowState::NoDevice);
            LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_connectState, waitForAnotherDevice, devices->getNumDevices() > 0,
                                             routineCalleeRunning);
            m_factoryResetRequest = 0;
        }
        else if (m_deviceCount > 1)
        {
            ui().setState (MainWindowState::MultipleDevices);
            m_factoryResetRequest = 0;
            m_escapeHatchState = hatchHandled;
            if (m_uploadPending || m_accessTokenPending)
                m_resyncRequested = true;
        }
        else
        {
            {
                auto current = devices->getCurrentDevice();
                if (current != nullptr && current != m_currentDevice.get())
                    adoptDevice (current);
            }

            if (m_pendingUserInfo.isEmpty() && (m_newDevice || m_resyncRequested) && m_currentDevice != nullptr)
            {
                m_newDevice = m_resyncRequested = false;
                LK_LOG (LogInfo, "device sync\n");
                startTimer (fastTick);
                m_newDeviceStart = juce::Time::getMillisecondCounter();
                LK_LOG (LogDebug, "Calling processNewDevice()\n");
                LK_ROUTINE_CALL (m_connectState, runNewDevice, m_currentDevice != nullptr ? processNewDevice (*m_currentDevice) : 0);
                LK_LOG (LogDebug, "Back from processNewDevice(). Took %u ms\n", juce::Time::getMillisecondCounter() - m_newDeviceStart);
                startTimer (slowTick);
            }
            else if (m_previousDeviceCount > 1)
            {
                ui().setState (MainWindowState::DeviceReady);
            }
            else if (m_factoryResetRequest != 0 && m_currentDevice != nullptr)
            {
                LK_LOG (LogInfo, "resetting to factory defaults\n");
                m_factoryResetRequest = 0;
                m_pin.clear();
                m_token.clear();
                m_pendingUserInfo.clear();
                ui().setState (MainWindowState::ResettingDevice);
                startTimer (fastTick);
                m_restoreSucceeded = false;
                LK_ROUTINE_CALL (m_connectState, runFactoryReset,
                                 m_currentDevice != nullptr ? m_currentDevice->restoreDefaults (m_restoreSucceeded) : 0);
                if (! m_restoreSucceeded && (m_currentDevice == nullptr || m_currentDevice->isDetached()))
                {
                    LK_LOG (LogInfo, "connectRoutine: factory restore failed. Device unplugged.\n");
                    ui().setState (MainWindowState::ExpectingDevice);
                    startTimer (slowTick);
                    continue;
                }
                ui().setState (MainWindowState::DeviceReady);
                m_webCheckPending = true;
                m_currentDevice->startWebChecks();
                m_webFailure = false;
                LK_ROUTINE_CALL (m_connectState, refreshPinAfterReset, refreshPinPass (m_currentDevice.get()));
                startTimer (slowTick);
                m_stepWasReset = true;
            }
            else if (! m_pendingUserInfo.isEmpty() && (! m_webFailure || m_resyncRequested) && m_currentDevice != nullptr)
            {
                LK_LOG (LogInfo, "Setting User Info to web\n");
                ui().setStatusText ("MainWindow::saving");
                LK_ROUTINE_CALL (m_connectState, sendUserInfo,
                                 m_currentDevice != nullptr ? m_currentDevice->setUserInfoProtoThread (m_pendingUserInfo) : 0);
                ui().refreshCurrentBody();
                if (! m_pendingUserInfo.isEmpty())
                    m_webFailure = true;
                ui().setStatusText ("MainWindow::saved");
            }
            else if (m_webCheckPending && m_currentDevice != nullptr)
            {
                if (m_currentDevice->isWebCheckDue() && ! m_webFailure)
                {
                    LK_LOG (LogDebug, "Doing Web-check\n");
                    LK_ROUTINE_CALL (m_connectState, runWebCheck, webCheckRoutine());
                }
                m_webCheckPending = m_currentDevice == nullptr || m_currentDevice->getUserDisplayName().isEmpty();
            }
            else if (m_profileSyncPending && m_currentDevice != nullptr)
            {
                m_profileSyncFailed = false;
                LK_ROUTINE_CALL (m_connectState, syncProfile,
                                 m_currentDevice != nullptr ? m_currentDevice->syncProfileProtoThread (m_profileSyncFailed) : 0);
                if (! m_profileSyncFailed)
                    m_profileSyncPending = false;
            }

            // A failure of a step is reported once: the empty web exception stands for it.
            if (! m_stepWasReset)
            {
                if (m_webFailure && ! m_failureReported)
                    throw new WebException { 0, 0, 0 };
                takeSitRep();
            }
            m_stepWasReset = false;
        }

        LK_ROUTINE_YIELD (m_connectState, steadyState, routineWaiting);
    }

    LK_ROUTINE_END (m_connectState);
}

//==============================================================================
int LinkoraController::escapeHatchRoutine()
{
    try
    {
        return escapeHatchSteps();
    }
    catch (...)
    {
        // The routine's state is back at 0; the plug-ins and the device must not stay taken.
        endEscapeHatch();
        throw;
    }
}

void LinkoraController::endEscapeHatch()
{
    m_escapeHatchDevice = nullptr;
    DeviceManager::getInstance()->setPluginEscapeHatch (false);
}

int LinkoraController::escapeHatchSteps()
{
    auto* devices = DeviceManager::getInstance();

    LK_ROUTINE_BEGIN (m_escapeHatchRoutineState);
    devices->setPluginEscapeHatch (true);
    m_escapeHatchState = hatchBoxShown;
    {
        const int result = ui().runEscapeHatchBox();
        if (result != 2)
            m_escapeHatchState = hatchCancelled;
        if (result != 2 || devices->getNumDevices() != 1)
            goto finish;
    }
    m_escapeHatchDevice = devices->getCurrentDevice();
    if (m_escapeHatchDevice == nullptr)
        goto finish;

    ui().setState (MainWindowState::ResettingDevice);
    m_escapeHatchState = hatchRestoring;
    startTimer (fastTick);
    m_hatchRestored = m_hatchFollowUp = false;
    LK_ROUTINE_CALL (m_escapeHatchRoutineState, hatchRunningRestore,
                     m_escapeHatchDevice->escapeHatchProtoThread (m_hatchRestored, m_hatchFollowUp));
    if (m_hatchFollowUp)
    {
        m_pin.clear();
        m_token.clear();
        m_webCheckPending = true;
        m_escapeHatchDevice->startWebChecks();
        m_webFailure = false;
        LK_ROUTINE_CALL (m_escapeHatchRoutineState, hatchRefreshingPin, refreshPinPass (m_escapeHatchDevice.get()));
    }
    else if (! m_hatchRestored && m_escapeHatchDevice->isDetached())
    {
        ui().setState (MainWindowState::ExpectingDevice);
        m_escapeHatchState = hatchCancelled;
    }

finish:
    startTimer (slowTick);
    if (m_escapeHatchState != hatchCancelled)
        m_escapeHatchState = hatchHandled;
    endEscapeHatch();
    LK_ROUTINE_END (m_escapeHatchRoutineState);
}

int LinkoraController::webCheckRoutine()
{
    enum { checking = 1239 };
    LK_ROUTINE_BEGIN (m_webCheckState);
    m_changedOnWeb = false;
    LK_ROUTINE_CALL (m_webCheckState, checking,
                     m_currentDevice != nullptr ? m_currentDevice->checkWebForChangesProtoThread (m_pin, m_changedOnWeb) : 0);
    if (m_changedOnWeb)
        ui().refreshCurrentBody();
    if (m_currentDevice != nullptr)
        m_currentDevice->configureNextWebCheck();
    LK_ROUTINE_END (m_webCheckState);
}

int LinkoraController::pinRoutine()
{
    enum { fetching = 1303 };
    LK_ROUTINE_BEGIN (m_pinState);
    LK_ROUTINE_CALL (m_pinState, fetching,
                     m_currentDevice != nullptr ? m_currentDevice->getPinProtoThread (1, m_pinSucceeded, m_pin) : 0);
    LK_ROUTINE_END (m_pinState);
}

int LinkoraController::refreshPinPass (Device* device)
{
    if (device == nullptr)
        return routineDone;
    // A browser launch is inside the device's PIN routine: let it end before driving it again.
    if (isPinFetchRunning())
        return routineWaiting;
    return device->getPinProtoThread (1, m_pinSucceeded, m_pin);
}

bool LinkoraController::isConnectionRoutineFetchingPin() const
{
    return m_connectState == refreshPinAfterReset
           || (m_connectState == runEscapeHatch && m_escapeHatchRoutineState == hatchRefreshingPin);
}

//==============================================================================
void LinkoraController::requestFactoryReset (int kind)
{
    if (DeviceManager::getInstance()->getNumDevices() == 1)
        m_factoryResetRequest = kind;
}

void LinkoraController::requestEscapeHatch()
{
    if (DeviceManager::getInstance()->getNumDevices() != 1 && m_escapeHatchState == hatchNone)
        m_escapeHatchState = hatchRequested;
}

void LinkoraController::setUserInfoFlags (const juce::NamedValueSet& flags)
{
    if (flags.isEmpty())
    {
        m_pendingUserInfo.clear();
        return;
    }
    for (const auto& flag : flags)
        m_pendingUserInfo.set (flag.name, flag.value);
}

void LinkoraController::setSitRep (WebException* failure)
{
    std::unique_ptr<SitRep> report (m_currentDevice != nullptr ? m_currentDevice->makeSitRep (failure) : new SitRep (failure));
    const juce::ScopedLock lock (m_sitRepLock);
    m_pendingSitRep = std::move (report);
}

void LinkoraController::postSitRep (const juce::String& deviceName, int realm, int errorNumber, int errorSubCode,
                                    const juce::String& text, bool flag1, bool flag2, const juce::String& text1,
                                    const juce::String& text2, const juce::String& text3)
{
    auto report = std::make_unique<SitRep> (realm, deviceName, errorNumber, errorSubCode, text, flag1, flag2, text1, text2, text3);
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
    if (m_currentDevice == nullptr)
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
        return;  // an earlier launch still fetches the PIN and opens the page when done
    if (m_pin.isEmpty())
    {
        // The PIN comes from the web: fetch it on the timer and open the page when done.
        if (m_urlLauncher == nullptr)
            m_urlLauncher = std::make_unique<UrlLauncher> (*this);
        m_urlLauncher->start();
        return;
    }
    openSetupPage();
}

void LinkoraController::openSetupPage()
{
    if (m_currentDevice == nullptr)
        return;
    try
    {
        if (m_token.isEmpty() && m_pin.isNotEmpty())
        {
            m_token = m_currentDevice->generateOneTimeToken (m_pin);
            if (m_token.isEmpty())
            {
                LK_LOG (LogError, "failed to generate token\n");
                throw new WebException { 0, 0, 0 };
            }
        }
        m_currentDevice->launchSetupPage (m_token);
        m_currentDevice->startWebChecks();
    }
    catch (WebException* failure)
    {
        setSitRep (failure);
    }
}

void LinkoraController::cancelLaunch()
{
    if (m_urlLauncher != nullptr)
        m_urlLauncher->stop();
    m_pinState = 0;
}

void LinkoraController::resetForTests()
{
    stopTimer();
    m_currentDevice = nullptr;
    m_escapeHatchDevice = nullptr;
    m_pin.clear();
    m_token.clear();
    m_deviceErrorPhase = 0;
    m_webPingSucceeded = true;
    m_webFailure = m_quittingOnDetach = m_newDevice = false;
    m_factoryResetRequest = 0;
    m_escapeHatchState = hatchNone;
    m_softwareUpdatePending = m_firmwareUpdatePending = m_uploadPending = m_profileSyncPending = m_accessTokenPending = true;
    m_webCheckPending = m_resyncRequested = m_failureReported = false;
    m_pendingUserInfo.clear();
    {
        const juce::ScopedLock lock (m_sitRepLock);
        m_pendingSitRep.reset();
    }
    m_connectState = m_escapeHatchRoutineState = m_webCheckState = m_pinState = 0;
    m_deviceCount = m_previousDeviceCount = 0;
    m_urlLauncher.reset();
}
} // namespace Linkora
