#pragma once

#include "WebPing.h"
#include "core/LinkoraError.h"
#include "devices/Device.h"
#include "devices/VornObjectPtr.h"

namespace Linkora
{
class BackgroundReporter;
class LinkoraController;

/**
    The first pass over a newly attached device: it waits for the device to be ready, logs
    its identity, pings the web, hands the device to the main window, brings a device in its
    boot block back with a forced firmware update, checks the serial number, sets the clock,
    runs the program's own software update, regenerates the desktop data, reports hardware
    faults, syncs the profile, uploads workouts, updates the firmware, checks the access
    token, erases what the service has taken, and settles the main window.

    It works on the controller's state for the device (its PIN, token and step flags) and
    holds its own reference to the device while it runs, so that a device unplugged during a
    wait is only ever looked at, never used after it was freed. Owned by the controller, one
    per process; message thread only.
*/
class NewDeviceRoutine
{
public:
    /** Wait points. */
    enum WaitPoint
    {
        waitForReady = 911,
        pingWeb = 925,
        forcedFirmwareUpdate = 958,
        waitForValidAttributes = 987,
        waitForConfigDownload = 1018,
        softwareUpdate = 1021,
        rebuildDesktopData = 1036,
        syncProfile = 1041,
        uploadWorkouts = 1091,
        firmwareUpdate = 1108,
        checkAccessToken = 1127,
        eraseWorkouts = 1137,
        fetchPin = 1162
    };

    /** How long the software update waits for the configuration download after start-up. */
    static constexpr juce::uint32 configDownloadWaitMs = 2000;
    /** How soon the main window looks at its queued modal box again. */
    static constexpr int pendingBoxRetryMs = 200;

    explicit NewDeviceRoutine (LinkoraController& owner);
    ~NewDeviceRoutine();

    /** One pass over the controller's current device: 4 while it runs, 0 when it has ended.
        Failures are passed on to the caller after the routine's own part of their handling. */
    int run();

    /** Abandons a pass in progress (the controller starts afresh). */
    void reset();

    /** The wait point where the routine stands (0 idle). */
    int getState() const noexcept { return m_state; }

    WebPing& getWebPing() noexcept { return m_webPing; }

    /** The reporter of background hardware faults, one per process, created on first use. */
    static BackgroundReporter& getBackgroundReporter();

private:
    int steps();
    bool isDetached() const { return m_device == nullptr || m_device->isDetached(); }
    bool isCurrentDevice() const;
    void logIdentity();
    void reportHardwareFaults();
    void offerPendingModalBox();
    void handOverFailure (const LinkoraError* error, const juce::String& text);

    LinkoraController& m_owner;
    int m_state = 0;
    VornObjectPtr<Device> m_device;
    bool m_firmwareAborted = false;
    /** Whether the pass had failed on the web when the access-token step began. */
    bool m_failedBeforeToken = false;
    WebPing m_webPing;

    JUCE_DECLARE_NON_COPYABLE (NewDeviceRoutine)
};
} // namespace Linkora
