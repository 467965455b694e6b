#pragma once

#include "BasicDeviceModel.h"
#include "DalritWorkoutUpload.h"
#include "web/WebManager.h"

namespace Linkora
{
/**
    The shoe-sensor wrist unit ("dalrit"): it records runs and walks from a paired shoe
    sensor. Its sync verifies the member by PIN, has the unit read and convert its workouts,
    uploads each one to the member service and erases the unit only once every workout was
    accepted; it then collects the shoe-sensor records and refreshes the calibration
    manager's sensor list. It also restores factory defaults and answers the error report.

    Message thread, except gatherDiagnostics (the error-report packer's thread).
*/
class Dalrit : public BasicSportDeviceModel
{
public:
    /** Wait points of the routines. */
    enum WaitPoint
    {
        waitForDevice = 1,
        waitForTransfer,
        waitForPin = 10,
        waitAfterPin,
        waitForRead,
        waitForConvert,
        waitForUpload,
        waitForErase,
        waitForRestore = 20,
        waitForRestoreErase,
        waitForSettle,
        waitForEscapeHatch = 30,
        waitForVerifiedUser = 40
    };

    /** The pause after the PIN check before the unit is read. */
    static constexpr juce::uint32 pinPauseMs = 1000;
    /** From this much used storage on, the upload shows its progress. */
    static constexpr unsigned int progressStorageBytes = 1000;
    static constexpr juce::uint32 convertLimitMs = 45000;
    static constexpr juce::uint32 eraseLimitMs = 20000;
    /** The factory restore's settle time, and the times its progress is scaled by. */
    static constexpr juce::uint32 restoreSettleMs = 7000;
    static constexpr double restoreProgressMs = 6000.0;
    static constexpr double settleProgressMs = 3000.0;

    explicit Dalrit (VornDevice_I* pluginDevice);
    ~Dalrit() override;

    /** "readWorkouts"'s time limit for that much used storage. */
    static juce::uint32 readTimeLimitMs (unsigned int usedBytes) noexcept { return (usedBytes / 1000 + 60) * 1000 + 180000; }

    /** The main firmware's version without a leading "S"; "" for any other image type. */
    juce::String getFirmwareVersion (const juce::String& imageType, int index) override;
    /** Negative when `a` is older; throws a plain character string for texts it cannot compare. */
    int compareFirmwareVersions (const juce::String& a, const juce::String& b) override;
    static int compareVersionTexts (const juce::String& a, const juce::String& b);

    /** "device.clock.autoset"; false when it cannot be read. */
    bool isClockSetAutomatically() override;
    void setClockSetAutomatically (bool automatic) override;

    /** The identity keys and whether the unit holds a PIN (never the PIN itself). Any thread. */
    void gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData) override;

    /** The sync. `dataUploaded` is set once every workout reached the service, `webFailure`
        when the PIN was not verified or any workout could not be read, converted or
        uploaded (the unit then keeps its workouts). The PIN comes from the unit. */
    int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String& pin, const juce::String& token) override;
    /** Factory restore: "restoreDefaults", "eeprom-erase", the records, clock and configured
        attributes anew, then a settle time. `success` only when both commands succeeded and
        the unit stayed. */
    int restoreDefaults (bool& success) override;
    /** The factory restore; both flags tell whether it succeeded. */
    int escapeHatchProtoThread (bool& restored, bool& followUp) override;
    /** The member's PIN check with the unit's own PIN (through getPinProtoThread). */
    int requestPinProtoThread (int which, bool& success, juce::String& pin) override;
    int generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success) override;
    bool launchSetupPage (const juce::String& path) override;

    /** Workouts uploaded by the last complete sync. */
    int getUploadedWorkoutCount() const override { return m_upload.getUploadedCount(); }
    WebManager& getWebManager() noexcept { return m_webManager; }
    DalritWorkoutUpload& getWorkoutUpload() noexcept { return m_upload; }

private:
    /** The member's attributes as the web manager reads and writes them on this unit. */
    class MemberAttributes : public WebManager::MemberAttributes
    {
    public:
        explicit MemberAttributes (Device& device) : m_device (device) {}
        juce::String getTextAttribute (const juce::String& key) override;
        void setTextAttribute (const juce::String& key, const juce::String& value) override;

    private:
        Device& m_device;
    };

    /** PIN check, read, convert, upload and erase (the sync between its first and last step). */
    int transferProtoThread (bool& dataUploaded, bool& webFailure);
    /** The sync's and the restore's last step: records, clock, configured attributes and the
        calibration manager's list. */
    void refreshAfterWorkoutChange();
    /** A command that ended in error or was refused: logged; true when it failed. */
    bool commandFailed (const char* command, bool started);
    /** Raises the shown progress to `fraction` (never lowers it during one run). */
    void showProgress (double fraction);

    WebManager m_webManager { "sd" };
    MemberAttributes m_member { *this };
    DalritWorkoutUpload m_upload { *this, m_webManager };

    int m_syncState = 0, m_transferState = 0, m_restoreState = 0, m_hatchState = 0, m_pinState = 0;
    bool m_rawFromFile = false, m_pinVerified = false, m_uploadOk = false, m_restoreOk = false, m_hatchOk = false, m_commandsOk = false;
    unsigned int m_storageUsed = 0;
    juce::uint32 m_stepStart = 0;
    juce::String m_pin;
    double m_shownProgress = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Dalrit)
};
} // namespace Linkora
