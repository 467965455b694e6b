#include "NewDeviceRoutine.h"
#include "BackgroundReporter.h"
#include "LinkoraController.h"
#include "core/ConfigFile.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ProcessConstants.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/AttributeKeys.h"
#include "devices/BootBlockAvailability.h"
#include "devices/DeviceConfigQueries.h"
#include "devices/DeviceManager.h"

#include <juce_events/juce_events.h>

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraController";

namespace
{
UserInterface& ui() { return getUserInterface(); }
bool option (const char* name) { return Options::getInstance()->getBoolOption (name); }

/** The sub-code of a background fault's report: such a fault has no number of its own. */
constexpr int backgroundFaultReportCode = -1;

/** The class of the first-generation band, which cannot be served without a serial number. */
constexpr const char* firstGenerationBandClass = "Torvane";
} // namespace

NewDeviceRoutine::NewDeviceRoutine (LinkoraController& owner) : m_owner (owner) {}

NewDeviceRoutine::~NewDeviceRoutine() = default;

void NewDeviceRoutine::reset()
{
    m_webPing.reset();
    m_device = nullptr;
    m_state = 0;
}

int NewDeviceRoutine::run()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The routine's reference goes with its end, also when a step fails.
    int result = routineDone;
    try
    {
        result = steps();
    }
    catch (WebException* failure)
    {
        // The controller turns the failure into the report and takes it over.
        LK_LOG (LogDebug, "processNewDevice caught WebException %p\n", (void*) failure);
        if (isCurrentDevice())
            ui().setState (MainWindowState::DeviceReady);
        m_device = nullptr;
        throw;
    }
    catch (LinkoraException* failure)
    {
        LK_LOG (LogDebug, "processNewDevice caught LinkoraException %p\n", (void*) failure);
        const int code = failure->getCode();
        if (code == ErrorPair::passedOn || code == ErrorPair::accountReset || code == ErrorPair::unpluggedDuringUpdate)
        {
            // The controller has its own answer to these.
            LK_LOG (LogDebug, "rethrowing LinkoraException\n");
        }
        else
        {
            const LinkoraError error { code, failure->getSubCode() };
            handOverFailure (&error, failure->what());
        }
        m_device = nullptr;
        throw;
    }
    catch (const Exception& failure)
    {
        handOverFailure (nullptr, failure.what());
        m_device = nullptr;
        throw;
    }
    catch (...)
    {
        // The controller reports it; the window must not go on saying the device is prepared.
        if (isCurrentDevice())
            ui().setState (MainWindowState::DeviceReady);
        m_device = nullptr;
        throw;
    }
    if (result == routineDone)
        m_device = nullptr;
    return result;
}

void NewDeviceRoutine::handOverFailure (const LinkoraError* error, const juce::String& text)
{
    const juce::String deviceName = m_device != nullptr ? juce::String (m_device->getClassName()) : juce::String();
    if (error != nullptr)
        m_owner.postSitRep (deviceName, SitRep::realmDeviceFlow, error->code, error->subCode, text, true, true, {}, {}, {});
    else
        m_owner.postSitRep (deviceName, SitRep::realmDeviceFlow, text, true, true, {}, {}, {});
    ui().setState (MainWindowState::DeviceReady);
}

bool NewDeviceRoutine::isCurrentDevice() const
{
    return m_device != nullptr && DeviceManager::getInstance()->getCurrentDevice().get() == m_device.get();
}

// Runs a device routine to its end. A device that went meanwhile ends the pass: the routine
// noticed it and ended early, and nothing more may be asked of the device.
#define LK_DEVICE_STEP(point, call)              \
    do                                           \
    {                                            \
        LK_ROUTINE_CALL (m_state, point, call);  \
        if (isDetached())                        \
            LK_ROUTINE_EXIT (m_state);           \
    } while (0)

int NewDeviceRoutine::steps()
{
    auto& session = m_owner.m_state.session;

    LK_ROUTINE_BEGIN (m_state);
    m_device = session.device;
    if (m_device == nullptr)
        LK_ROUTINE_EXIT (m_state);
    ui().setState (MainWindowState::PreparingDevice);
    session.webFailure = false;

    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_state, waitForReady,
                                     m_device->getAttributeAsString (Keys::deviceState, "<NotSet>").equalsIgnoreCase ("ready")
                                         || m_device->getCommandState() == Device::stateError || m_device->isDetached(),
                                     routineCalleeRunning);
    if (isDetached())
        LK_ROUTINE_EXIT (m_state);
    logIdentity();
    // The plug-in's reset and boot-block waits come from the options before anything resets.
    m_device->configureTimeouts (*Options::getInstance());

    LK_ROUTINE_CALL (m_state, pingWeb, m_webPing.run (m_owner.m_state.webPingSucceeded));
    LK_LOG (LogInfo, "Web ping on new device %s\n", m_owner.m_state.webPingSucceeded ? "succeeded" : "failed");
    if (isDetached())
        LK_ROUTINE_EXIT (m_state);
    ui().newDevice();
    // Whether the boot block may be used on this computer: the firmware update reads the answer.
    isBootBlockAvailable (*m_device);

    if (m_device->isInBootBlock())
    {
        LK_LOG (LogError, "Device is in boot block.  Skipping serial number check\n");
        LK_LOG (LogError, "and forcing firmware update.\n");
        m_firmwareAborted = false;
        LK_ROUTINE_CALL (m_state, forcedFirmwareUpdate, m_device->firmwareUpdateProtoThread (m_firmwareAborted, true));
        if (m_firmwareAborted || isDetached())
        {
            LK_LOG (LogWarning, "Exiting boot block upgrade due to aborted or device detached\n");
            LK_ROUTINE_EXIT (m_state);
        }
        if (m_device->isInBootBlock())
            LK_LOG (LogError, "Device still in bootblock mode after firmware upgrade\n");
        session.firmwarePending = false;
        // The device reads its attributes afresh after the update; an unreadable flag goes on.
        LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_state, waitForValidAttributes,
                                         m_device->getAttributeAsBoolean (Keys::attributesValid, true) || m_device->isDetached(),
                                         routineCalleeRunning);
        if (isDetached())
            LK_ROUTINE_EXIT (m_state);
    }

    {
        const juce::String className (m_device->getClassName());
        if (className.equalsIgnoreCase (firstGenerationBandClass) && m_device->getSerialNumber().isEmpty())
        {
            LK_LOG (LogError, "%s device did not have a serial number\n", className.toRawUTF8());
            throw new LinkoraException (ErrorPair::noSerialNumber, ErrorPair::noSerialNumberSubCode, "no serial number");
        }
    }

    LK_LOG (LogDebug, "Setting clock from host\n");
    m_device->setTimeFromHost (true);

    if (session.softwareUpdatePending && ! option ("kiosk") && ! option ("disable-software-update"))
    {
        // The update is decided from the configuration document: give its download a moment.
        LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_state, waitForConfigDownload,
                                         ! ConfigFile::getInstance()->isDownloading()
                                             || juce::Time::getMillisecondCounter() - m_owner.m_startTime >= configDownloadWaitMs,
                                         routineCalleeRunning);
        LK_ROUTINE_CALL (m_state, softwareUpdate, m_owner.getSoftwareUpdateRoutine().run());
        if (isInstallerPending() || isDetached())
            LK_ROUTINE_EXIT (m_state);
        session.softwareUpdatePending = false;
    }

    if (! m_device->getAttributeAsBoolean (Keys::desktopDataValid, true) || ! m_device->isDesktopDataCurrent())
    {
        LK_LOG (LogWarning, "Desktop Data Is Invalid, Attempting To Regenerate\n");
        LK_DEVICE_STEP (rebuildDesktopData, m_device->rebuildDesktopDataProtoThread());
    }

    if (session.profileSyncPending)
    {
        LK_DEVICE_STEP (syncProfile, m_device->syncProfileProtoThread (session.webFailure));
        if (! session.webFailure)
            session.profileSyncPending = false;
    }

    reportHardwareFaults();
    if (isDetached())  // the user may have unplugged the device while the fault alert showed
        LK_ROUTINE_EXIT (m_state);

    if (session.uploadPending && ! option ("disable-workouts-sync"))
    {
        LK_DEVICE_STEP (uploadWorkouts,
                        m_device->uploadWorkoutsProtoThread (session.dataUploaded, session.webFailure, session.pin, session.token));
        if (! session.webFailure)
            session.uploadPending = false;
    }

    if (session.firmwarePending && ! session.webFailure && ! option ("disable-firmware-update"))
    {
        m_firmwareAborted = false;
        LK_DEVICE_STEP (firmwareUpdate, m_device->firmwareUpdateProtoThread (m_firmwareAborted, false));
        if (m_firmwareAborted)
            LK_ROUTINE_EXIT (m_state);
        session.firmwarePending = false;
    }

    if (session.accessTokenPending)
    {
        m_failedBeforeToken = session.webFailure;
        LK_DEVICE_STEP (checkAccessToken, m_device->accessTokenProtoThread (session.webFailure));
        if (! session.webFailure)
            session.accessTokenPending = false;
        // The token step answers for itself only: an upload that failed before it still
        // fails the pass, which the user is then told of, instead of "no new workouts".
        session.webFailure = session.webFailure || m_failedBeforeToken;
    }

    // Workouts leave the device only once the service has taken them: not while their upload
    // failed or was switched off.
    if (! session.uploadPending)
    {
        LK_DEVICE_STEP (eraseWorkouts, m_device->eraseWorkoutsProtoThread (session.webFailure));
    }

    if (DeviceManager::getInstance()->getNumDevices() > 1)
        ui().setState (MainWindowState::MultipleDevices);
    if (! isCurrentDevice())
        LK_ROUTINE_EXIT (m_state);
    ui().setState (MainWindowState::DeviceReady);
    if (session.webFailure)
        LK_ROUTINE_EXIT (m_state);

    if (session.pin.isEmpty())
    {
        LK_DEVICE_STEP (fetchPin, m_owner.refreshPinPass (m_device.get()));
    }

    if (m_device->getUserDisplayName().isEmpty())
    {
        session.webCheckPending = true;
        m_device->startWebChecks();
        offerPendingModalBox();
    }
    else if (option ("login-after-upload") && session.dataUploaded)
    {
        ui().setWebPageOpened (true);
        m_owner.launchUrlWithToken();
        session.dataUploaded = false;
    }

    ui().updateCurrentBody();
    LK_ROUTINE_END (m_state);
}

#undef LK_DEVICE_STEP

void NewDeviceRoutine::logIdentity()
{
    auto& device = *m_device;
    const juce::String bootloader = device.getAttributeAsBoolean (Keys::bootloaderVersionUnknown, true)
                                        ? juce::String ("0.0 (unknown)")
                                        : device.getAttributeAsString (Keys::bootloaderVersion, "<Unknown>");
    LK_LOG (LogInfo, "device state is %s, sn '%s', version %s (%s)%s, bootloader version %s\n",
            device.getAttributeAsString (Keys::deviceState, "<NotSet>").toRawUTF8(), device.getSerialNumber().toRawUTF8(),
            device.getFirmwareVersion (firmwareTypeMain, -1).toRawUTF8(),
            ConfigFile::getInstance()->getDisplayedVersionText (DeviceConfigQueries (&device)).toRawUTF8(),
            device.isInBootBlock() ? " in bootblock mode" : "", bootloader.toRawUTF8());
}

BackgroundReporter& NewDeviceRoutine::getBackgroundReporter()
{
    // One reporter for the whole run: a report still being sent is not repeated.
    static BackgroundReporter reporter;
    return reporter;
}

void NewDeviceRoutine::reportHardwareFaults()
{
    auto& device = *m_device;
    if (device.hasBackgroundHardwareFault())
    {
        LK_LOG (LogInfo, "reporting bg hw fault\n");
        getBackgroundReporter().startReport (ErrorPair::hardwareFault, backgroundFaultReportCode, true);
    }

    const int fault = device.getHardwareFault();
    if (fault == 0)
        return;
    LK_LOG (LogInfo, "hardware fault: %d\n", fault);
    const juce::String className (device.getClassName());
    if (device.isFaultBlockingUpload())
    {
        LK_LOG (LogError, "%s device indicates fault preventing workout upload\n", className.toRawUTF8());
        throw new LinkoraException (ErrorPair::hardwareFault, fault, "hardware fault");
    }
    ui().runErrorAlert ({ ErrorPair::hardwareFault, fault }, className);
}

void NewDeviceRoutine::offerPendingModalBox()
{
    auto& window = ui();
    const auto box = window.getPendingModalBox();
    if (! box.queued)
        return;
    if (! box.ready || box.otherBoxOpen || window.getState() != MainWindowState::DeviceReady)
    {
        window.startPendingModalBoxTimer (pendingBoxRetryMs);
        return;
    }
    if (box.itemCount == 0)
        return;
    if (box.showNow)
    {
        window.setShowPendingModalBoxNow (false);
        window.showPendingModalBox();
    }
    else
    {
        window.setShowPendingModalBoxNow (true);
        window.startPendingModalBoxTimer (pendingBoxRetryMs);
    }
}
} // namespace Linkora
