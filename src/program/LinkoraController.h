#pragma once

#include "NewDeviceRoutine.h"
#include "core/RetryBackoff.h"
#include "SoftwareUpdateRoutine.h"
#include "core/SitRep.h"
#include "devices/Device.h"
#include "devices/VornObjectPtr.h"

#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

namespace Linkora
{
class LinkoraException;

/**
    Drives one attached device at a time. Its timer re-enters the resumable connection
    routine, which waits for exactly one device, offers the factory-restore path, runs
    the new-device routine once per new device, keeps the device in step with the web and
    quits (with "exit-on-detach") when the device goes. Failures of every step arrive as
    exceptions and become situation reports for the main window. After a failure the routine
    does no work of its own (a profile sync, a web check) until its back-off has passed, the
    device is plugged in again or the user asks to try again.

    Created at the end of start-up and never deleted. Message thread only, except the
    situation-report hand-over (setSitRep, postSitRep), which may be called from a modal loop.
*/
class LinkoraController : public juce::Timer, public juce::ChangeListener
{
public:
    static LinkoraController* getInstance();
    ~LinkoraController() override;

    /** Wait points of the connection routine. */
    enum ConnectState
    {
        waitForDevice = 410,
        runEscapeHatch = 416,
        countDevices = 432,
        waitForAnotherDevice = 454,
        runNewDevice = 510,
        runFactoryReset = 536,
        refreshPinAfterReset = 557,
        sendUserInfo = 569,
        runWebCheck = 591,
        syncProfile = 604,
        steadyState = 621
    };

    /** Escape-hatch states. */
    enum EscapeHatch
    {
        hatchHandled = -1,
        hatchNone = 0,
        hatchRequested = 1,
        hatchBoxShown = 2,
        hatchCancelled = 3,
        hatchRestoring = 4
    };

    /** The millisecond counter at which start-up finished. */
    void setStartTime (juce::uint32 startTime) { m_startTime = startTime; }

    /** Starts the connection routine once the devices are watched: start-up has finished
        now. The first pass, which shows the waiting window and starts the configuration
        download, runs as the next message; the later ones on the timer. */
    void startRoutine();

    /** Stops the routine's timer and a browser launch that still waits for its PIN
        (shutdown, or the routine has ended). Hides juce::Timer::stopTimer on purpose. */
    void stopTimer();

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Runs one pass: routineAlreadyRunning while already running further up the stack,
        routineQuittingOnDetach when quitting on detach, else the connection routine's answer. */
    int update();

    /** Asks for a factory reset of the one attached device (ignored unless exactly one). */
    void requestFactoryReset (int kind);
    /** Asks for the factory-restore path while no single device is attached. */
    void requestEscapeHatch();
    /** The user asked to try a failed web step again (TRY AGAIN): the next pass syncs the
        device again, and a new failure is reported anew. */
    void requestRetry();
    /** Asks the connection routine to sync the member profile again (the drawer is about to
        show it); cleared once a profile sync ends without a failure. */
    void requestProfileSync() { m_state.session.profileSyncPending = true; }
    bool isProfileSyncRequested() const { return m_state.session.profileSyncPending; }
    /** A web step of the device failed and the user has not asked to try again yet. */
    bool isAwaitingRetry() const { return m_state.session.webFailure; }
    int getEscapeHatchState() const { return m_state.escapeHatchState; }

    /** Adds user-information change flags to send; an empty set empties the pending set. */
    void setUserInfoFlags (const juce::NamedValueSet& flags);
    /** The pending user-information changes (the names the device's user-info routine sends). */
    const juce::NamedValueSet& getUserInfoFlags() const { return m_state.pendingUserInfo; }
    /** Drops pending changes by name (a settings tab whose change failed). */
    void removeUserInfoFlags (const juce::NamedValueSet& flags);
    /** Forgets the failure of the last push: a change the user dropped is not waited for. */
    void clearUserInfoFailure();

    /** A web failure becomes the pending situation report. */
    void setSitRep (std::unique_ptr<WebException> failure);
    /** A report built from its parts becomes the pending one. */
    void postSitRep (const juce::String& deviceName, int realm, int errorNumber, int errorSubCode, const juce::String& text,
                     bool flag1, bool flag2, const juce::String& text1, const juce::String& text2, const juce::String& text3);
    /** The same without an error pair. */
    void postSitRep (const juce::String& deviceName, int realm, const juce::String& text, bool flag1, bool flag2,
                     const juce::String& text1, const juce::String& text2, const juce::String& text3);
    /** Hands a pending report to the main window. */
    void takeSitRep();
    /** Whether a report waits to be shown (tests). */
    bool hasPendingSitRep() const;

    /** Opens the member web site for the user; with a device, signed in through a one-time
        token. Returns at once: the PIN and the token are fetched on the timer, and when
        either cannot be had the failure becomes the pending situation report instead. */
    void launchUrlWithToken();

    /** The connection routine's wait point (0 idle). */
    int getConnectState() const { return m_state.connectState; }
    /** The escape-hatch routine's wait point (0 idle). */
    int getEscapeHatchRoutineState() const { return m_state.escapeHatchRoutineState; }
    /** The PIN routine of a browser launch is inside the device's PIN routine: another
        caller of that device routine must wait until it has ended. */
    bool isPinFetchRunning() const { return m_state.pinState != 0; }
    bool isQuittingOnDetach() const { return m_state.quittingOnDetach; }

    /** The program's own software update, run by the new-device routine. */
    SoftwareUpdateRoutine& getSoftwareUpdateRoutine() { return m_softwareUpdate; }
    /** The first pass over a new device (tests read its wait point and set its web ping's clock). */
    NewDeviceRoutine& getNewDeviceRoutine() { return m_newDevice; }

    /** Whether the web answered the ping of the last new device. */
    bool didWebPingSucceed() const { return m_state.webPingSucceeded; }

    /** Forgets every device and returns to the start (tests drive a fresh controller). */
    void resetForTests();
    /** The clock of the back-off after a failure (tests); none: the millisecond counter. */
    void setBackoffClock (std::function<juce::uint32()> clock) { m_backoffClock = std::move (clock); }

private:
    friend class NewDeviceRoutine;  // works on the session of the device it takes up

    LinkoraController() = default;

    /** Wait points of the escape-hatch routine. */
    enum EscapeHatchWaitPoint
    {
        hatchRunningRestore = 783,
        hatchRefreshingPin = 800
    };

    /** Phases of the device-error display. */
    enum DeviceErrorPhase
    {
        noDeviceError = 0,
        deviceErrorDetected = 1,
        deviceErrorShown = 2
    };

    /** The factory-reset kind that still gets through once a device error is shown. */
    static constexpr int factoryResetPastDeviceError = 2;

    /** The device being served and what belongs to it alone: a newly attached device, and
        the release of one, start from a fresh one. */
    struct Session
    {
        VornObjectPtr<Device> device;
        juce::String pin, token;  // the user's PIN and a one-time web token, both fetched from the web
        int deviceErrorPhase = noDeviceError;
        juce::uint32 deviceErrorStart = 0;
        bool webFailure = false;       // the last device or web step failed
        bool failureReported = false;  // ... and that failure was shown
        bool newDevice = false;        // to be synced by the new-device routine
        bool dataUploaded = false;     // the upload sent something (set by the device's upload)
        // The steps of the new-device routine still to do for this device.
        bool softwareUpdatePending = true, firmwarePending = true;
        bool uploadPending = true, accessTokenPending = true, profileSyncPending = true;
        bool webCheckPending = false;  // the web checks wait for the user's name
        RetryBackoff backoff;          // after a failure, the routine's own work waits
    };

    /** Everything a connection keeps between passes; a reset starts from a fresh one. */
    struct State
    {
        Session session;
        bool quittingOnDetach = false;
        int factoryResetRequest = 0;
        int escapeHatchState = hatchNone;
        bool webPingSucceeded = true;
        bool resyncRequested = false;
        juce::NamedValueSet pendingUserInfo;

        // The routines' state words, and the values that must live across their waits.
        int connectState = 0, escapeHatchRoutineState = 0, webCheckState = 0, pinState = 0, tokenState = 0;
        int deviceCount = 0, previousDeviceCount = 0;
        juce::uint32 newDeviceStart = 0;
        bool changedOnWeb = false, restoreSucceeded = false, profileSyncFailed = false, stepWasReset = false;
        VornObjectPtr<Device> escapeHatchDevice;
        bool hatchRestored = false, hatchFollowUp = false;
        bool pinSucceeded = false, tokenSucceeded = false;
    };

    int connectRoutine();
    int processNewDevice() { return m_newDevice.run(); }
    int deviceErrorDisplay();
    int escapeHatchRoutine();
    int escapeHatchSteps();
    void endEscapeHatch();
    int webCheckRoutine();
    int pinRoutine();
    int tokenRoutine();
    int refreshPinPass (Device* device);
    bool isConnectionRoutineFetchingPin() const;
    /** Opens the device's page with the one-time token; when a token was sought and none
        came, reports the failure instead. */
    void openSetupPage (bool tokenSought);
    void reportLaunchFailure();
    void cancelLaunch();
    void adoptDevice (const VornObjectPtr<Device>& device);
    void releaseDevice();
    void startConfigDownload();
    /** Stops the tick while the routine waits for a device, unless that wait has a deadline. */
    void restUntilDeviceOrRequest();
    void handleWebException (std::unique_ptr<WebException> failure);
    bool handleLinkoraException (std::unique_ptr<LinkoraException> failure);
    void handleOtherException (const char* what);
    /** Whether the routine's own work still waits after a failure. */
    bool isBackingOff() const;
    juce::uint32 backoffNow() const;
    void noteStepOutcome (bool failed);
    void replacePendingSitRep (std::unique_ptr<SitRep> report);

    class UrlLauncher;

    juce::uint32 m_startTime = 0;
    State m_state;
    bool m_running = false;  // the re-entrancy guard of update
    bool m_routineStopped = false;  // by stopTimer: the first pass still queued is not run

    std::unique_ptr<SitRep> m_pendingSitRep;
    mutable juce::CriticalSection m_sitRepLock;

    std::unique_ptr<UrlLauncher> m_urlLauncher;
    std::function<juce::uint32()> m_backoffClock;
    SoftwareUpdateRoutine m_softwareUpdate;
    NewDeviceRoutine m_newDevice { *this };

    JUCE_DECLARE_NON_COPYABLE (LinkoraController)
};
} // namespace Linkora
