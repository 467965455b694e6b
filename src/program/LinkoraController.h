#pragma once

#include "core/SitRep.h"
#include "devices/Device.h"
#include "devices/VornObjectPtr.h"

#include <juce_events/juce_events.h>
#include <memory>

namespace Linkora
{
/**
    Drives one attached device at a time. Its timer re-enters the resumable connection
    routine, which waits for exactly one device, offers the factory-restore path, runs
    the new-device routine once per new device, keeps the device in step with the web and
    quits (with "exit-on-detach") when the device goes. Failures of every step arrive as
    exceptions and become situation reports for the main window.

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

    /** Stops the routine's timer and a browser launch that still waits for its PIN
        (shutdown, or the routine has ended). Hides juce::Timer::stopTimer on purpose. */
    void stopTimer();

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Runs one pass: 32 while already running further up the stack, 64 when quitting on
        detach, else the connection routine's answer. */
    int update();

    /** Asks for a factory reset of the one attached device (ignored unless exactly one). */
    void requestFactoryReset (int kind);
    /** Asks for the factory-restore path while no single device is attached. */
    void requestEscapeHatch();
    int getEscapeHatchState() const { return m_escapeHatchState; }

    /** Adds user-information change flags to send; an empty set empties the pending set. */
    void setUserInfoFlags (const juce::NamedValueSet& flags);

    /** A web failure becomes the pending situation report (the controller owns the exception). */
    void setSitRep (WebException* failure);
    /** A report built from its parts becomes the pending one. */
    void postSitRep (const juce::String& deviceName, int realm, int errorNumber, int errorSubCode, const juce::String& text,
                     bool flag1, bool flag2, const juce::String& text1, const juce::String& text2, const juce::String& text3);
    /** Hands a pending report to the main window. */
    void takeSitRep();
    /** Whether a report waits to be shown (tests). */
    bool hasPendingSitRep() const;

    /** Opens the member web site for the user; with a device, signed in through a one-time
        token. Returns at once: the PIN and the token are fetched on the timer. */
    void launchUrlWithToken();

    /** The connection routine's wait point (0 idle). */
    int getConnectState() const { return m_connectState; }
    /** The escape-hatch routine's wait point (0 idle). */
    int getEscapeHatchRoutineState() const { return m_escapeHatchRoutineState; }
    /** The PIN routine of a browser launch is inside the device's PIN routine: another
        caller of that device routine must wait until it has ended. */
    bool isPinFetchRunning() const { return m_pinState != 0; }
    bool isQuittingOnDetach() const { return m_quittingOnDetach; }

    /** Forgets every device and returns to the start (tests drive a fresh controller). */
    void resetForTests();

private:
    LinkoraController() = default;

    /** Wait points of the escape-hatch routine. */
    enum EscapeHatchWaitPoint
    {
        hatchRunningRestore = 783,
        hatchRefreshingPin = 800
    };

    int connectRoutine();
    int deviceErrorDisplay();
    int escapeHatchRoutine();
    int escapeHatchSteps();
    void endEscapeHatch();
    int webCheckRoutine();
    int pinRoutine();
    int refreshPinPass (Device* device);
    bool isConnectionRoutineFetchingPin() const;
    void openSetupPage();
    void cancelLaunch();
    void adoptDevice (const VornObjectPtr<Device>& device);
    void releaseDevice();
    void startConfigDownload();
    void handleWebException (WebException* failure);
    bool handleLinkoraException (class LinkoraException* failure);
    void handleOtherException();

    class UrlLauncher;

    juce::uint32 m_startTime = 0;
    VornObjectPtr<Device> m_currentDevice;
    juce::String m_pin, m_token;

    int m_deviceErrorPhase = 0;
    juce::uint32 m_deviceErrorStart = 0;

    bool m_webPingSucceeded = true;
    bool m_webFailure = false;
    bool m_quittingOnDetach = false;
    bool m_newDevice = false;
    int m_factoryResetRequest = 0;
    int m_escapeHatchState = hatchNone;

    bool m_dataUploaded = false;
    bool m_softwareUpdatePending = true;
    bool m_firmwareUpdatePending = true;
    bool m_uploadPending = true;
    bool m_profileSyncPending = true;
    bool m_accessTokenPending = true;
    bool m_webCheckPending = false;
    bool m_resyncRequested = false;
    bool m_failureReported = false;
    juce::NamedValueSet m_pendingUserInfo;

    std::unique_ptr<SitRep> m_pendingSitRep;
    mutable juce::CriticalSection m_sitRepLock;

    // The routines' own state.
    int m_connectState = 0;
    int m_deviceCount = 0, m_previousDeviceCount = 0;
    bool m_running = false;
    juce::uint32 m_newDeviceStart = 0;
    bool m_waitLogged = false;
    bool m_changedOnWeb = false;
    bool m_restoreSucceeded = false;
    bool m_profileSyncFailed = false;
    bool m_stepWasReset = false;
    int m_escapeHatchRoutineState = 0;
    VornObjectPtr<Device> m_escapeHatchDevice;
    bool m_hatchRestored = false, m_hatchFollowUp = false;
    int m_webCheckState = 0;
    int m_pinState = 0;
    bool m_pinSucceeded = false;
    std::unique_ptr<UrlLauncher> m_urlLauncher;

    JUCE_DECLARE_NON_COPYABLE (LinkoraController)
};
} // namespace Linkora
