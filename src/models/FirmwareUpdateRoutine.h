#pragma once

#include "FirmwareDownload.h"
#include "core/FirmwareImageEntry.h"
#include "core/LinkoraError.h"
#include "devices/VornObjectPtr.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <vector>

namespace Linkora
{
class Device;
class HttpServers;

/**
    Brings one attached device's firmware up to the version that the configuration document
    asks for: waits for the configuration download, asks which upgrades apply, offers them,
    downloads and checks the images against their SHA-1 digests (one silent retry), has the
    device install them with its clock kept right, and repeats until nothing applies or three
    attempts were made.

    Each device model holds one. The model calls reset() at the start of an update and then
    firmwareUpdateRoutine() on every controller tick until it answers 0. Message thread only;
    one update runs at a time (the downloads go to the one HTTP worker, the installation is a
    command on the device's own thread, and the routine only polls them).

    The device is held with a counted reference only while the routine runs: the routine lives
    inside the device model it updates, so a reference kept after the end would keep the model
    alive for ever.
*/
class FirmwareUpdateRoutine
{
public:
    /** What the firmware check answered. */
    enum UpdateStatus
    {
        noUpdate = 0,
        optionalUpdate = 1,
        requiredUpdate = 2,
        deviceInBadState = 3
    };

    /** Wait points of the routine and of its two steps (log lines and tests name them). */
    enum WaitPoint
    {
        waitForConfigDownload = 129,
        waitForConfigRetryStart = 146,
        waitForConfigRetry = 152,
        waitForMoreInfo = 216,
        waitForDownloads = 244,
        waitForInstall = 274,
        waitAfterInstall = 285,
        waitForTransfers = 575,
        checkNextTransfer = 582,
        waitForUpgradeCommand = 755,
        waitForFactoryRestore = 808,
        waitForSensorSettle = 838,
        waitForValidAttributes = 857
    };

    static constexpr int maxAttempts = 3;
    /** How long the routine waits for a configuration download to end. */
    static constexpr juce::uint32 configDownloadWaitMs = 10000;
    /** How long it waits for a requested retry of that download to begin: once the download
        thread has stopped, none begins, and the routine goes on with what it has. */
    static constexpr juce::uint32 configRetryStartWaitMs = 10000;
    static constexpr juce::uint32 afterInstallPauseMs = 2000;
    /** How long the charger's pucks get to report their versions after a sensor update. */
    static constexpr juce::uint32 sensorSettleMs = 4000;
    /** How long the device gets to report valid attributes after its upgrades; a device that
        never does must not hold the program in the update. */
    static constexpr juce::uint32 validAttributesWaitMs = 30000;
    /** A first-generation band whose main firmware is at most this version needs a factory
        restore to complete a main upgrade. */
    static constexpr double factoryRestoreVersionLimit = 1.158;

    /** Where the routine reads the time; tests replace it. */
    struct Clock
    {
        std::function<juce::uint32()> milliseconds;   // a monotonic millisecond counter
        std::function<juce::int64()> hostSeconds;     // seconds since 1970
    };

    FirmwareUpdateRoutine();
    ~FirmwareUpdateRoutine();

    /** Starts an update afresh: binds the device (null: none), stores the recovery flag,
        clears the upgrade list, the downloads, the flags and the escape-hatch mode. */
    void reset (Device* device, bool recovery);
    /** Escape-hatch mode (set after reset with recovery on): every image of the device's
        record is installed, without a box and without the more-info text. */
    void setEscapeHatch (bool escapeHatch) noexcept { m_escapeHatch = escapeHatch; }

    /** One step: 2 while it waits at its own points, 4 while a nested step runs, 0 when done.
        Throws LinkoraException (by pointer) when the device is unplugged during the update. */
    int firmwareUpdateRoutine();

    /** Offers the update (no box in escape-hatch mode); true when the user chose UPDATE. */
    bool askToUpdate (const juce::String& moreInfoUrl, const juce::String& moreInfoText);
    /** The upgrade paths hold a main image that the bound first-generation band can take only
        with a factory restore (its main firmware at most factoryRestoreVersionLimit). */
    bool needsFactoryRestore() const;
    /** Offers to retry failed downloads (a digest failure is only reported); true to retry. */
    bool askToRetry();
    /** Releases every download's request and empties the list. */
    void cancelDownloads();
    /** Shows the installation's progress in the main window. */
    void updateProgress();

    //==============================================================================
    // Read by the model after the routine ended.

    /** The update did not happen and the device is not to be used further in this sync. */
    bool isAbandoned() const noexcept { return m_abandoned; }
    int getUpdateStatus() const noexcept { return m_updateStatus; }
    bool isEscapeHatch() const noexcept { return m_escapeHatch; }
    bool isRecovery() const noexcept { return m_recovery; }
    /** The upgrade paths of the last firmware check, after the model's filter. */
    const juce::Array<FirmwareImageEntry>& getUpgradePaths() const noexcept { return m_upgradePaths; }
    /** Error 45 with sub-code 1 after a failed transfer, -1 otherwise. */
    const LinkoraError& getDownloadError() const noexcept { return m_downloadError; }
    /** Error 68: sub-code 1 digest mismatch, 2 digest missing or malformed, -1 none. */
    const LinkoraError& getDigestError() const noexcept { return m_digestError; }
    /** The wait point where the routine stands (0 idle). */
    int getState() const noexcept { return m_state; }
    /** The device bound while the routine runs (null once it ended). */
    Device* getDevice() const noexcept { return m_device.get(); }

    /** Replaces where the time is read (tests). */
    void setClock (Clock clock);

private:
    /** What a box's answer means: the rightmost button goes on (when `goOnWhenAccepted`), a
        changed device list abandons the update, any other answer declines it, and declining
        a required update abandons it and quits the program. */
    bool takeAnswer (int result, bool goOnWhenAccepted);
    bool startDownloads();
    int doDownloads();
    int doUpdate (int attemptNumber);

    /** The firmware check of the configuration, with or without filling m_upgradePaths. */
    int checkFirmware (bool fillList);
    /** The device manager's only device is the bound one. */
    bool isDeviceCurrent() const;
    bool isDetached() const;
    /** Ends the routine: the device is released, the routine idle, 0 answered. */
    int finish();
    /** Ends an update that cannot be finished: the device error 52/3 on the current device,
        the window's device-error state (its alert tells the user what to do), then finish(). */
    int finishAsFailed();
    /** Throws the unplugged failure (code 2020) after logging it. */
    [[noreturn]] void throwUnplugged (const char* function, const char* what);
    HttpServers& getServers();
    juce::uint32 now() const { return m_clock.milliseconds(); }

    int m_state = 0;
    int m_installState = 0;
    int m_downloadState = 0;
    VornObjectPtr<Device> m_device;
    int m_updateStatus = noUpdate;
    juce::Array<FirmwareImageEntry> m_upgradePaths;
    int m_upgradeIndex = 0;
    std::vector<FirmwareDownload> m_downloads;
    LinkoraError m_downloadError;
    LinkoraError m_digestError;
    bool m_downloadsOk = false;
    bool m_accepted = false;
    bool m_abandoned = false;
    bool m_recovery = false;
    bool m_escapeHatch = false;
    std::unique_ptr<HttpServers> m_servers;   // made on first use: building it loads the catalogue
    Clock m_clock;

    // Values that live across the routine's waits.
    int m_attempts = 0;
    juce::String m_moreInfoUrl, m_moreInfoFile, m_moreInfoText;
    HttpRequestHandle m_moreInfoRequest;
    juce::uint32 m_waitStart = 0;
    bool m_retryNeeded = false;   // a first download pass met a missing or wrong digest
    bool m_retryStarted = false;  // the running pass is that silent retry

    // doDownloads
    size_t m_transferIndex = 0;
    bool m_isRetryPass = false;

    // doUpdate
    struct InstallValues
    {
        bool firstWristband = false;
        int imprintState = -1;
        bool charger = false;
        bool factoryRestoreNeeded = false;
        bool factoryRestoreSucceeded = false;
        bool factoryRestoreFailed = false;
        bool timedOut = false;  // the device ended no install within the command's limit
        double versionBefore = 0.0;
        bool restoreClock = false;
        juce::uint32 savedDeviceTime = 0;
        int savedGmtOffset = 0;
        int savedDstOffset = 0;
        bool savedAutoSet = false;
        juce::int64 savedHostSeconds = 0;
    } m_install;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateRoutine)
};
} // namespace Linkora
