#pragma once

#include "BasicDeviceModel.h"
#include "KestrowPatchUpdate.h"
#include "KestrowPostSync.h"
#include "KestrowWorkoutUpload.h"
#include "WatchStatSettings.h"
#include "web/WebManager.h"
#include "web/WebPolling.h"
#include "web/WebServices.h"

#include <array>

namespace Linkora
{
/**
    The device model of the GPS sport watch ("kestrow").

    Its long flows live in helpers it holds by value, each with its own routine state:
    the workout upload with the member's records (KestrowWorkoutUpload), the post-sync step
    with the GPS ephemeris, the motivational messages and the clock (KestrowPostSync), and the
    GPS receiver patch that follows the shared firmware update (KestrowPatchUpdate). The class
    itself answers the short operations of the device base, the factory restore and the
    escape hatch. Message thread, unless an operation says otherwise.
*/
class Kestrow : public BasicSportDeviceModel, public WatchStatSettings
{
public:
    /** Flags of the watch's workout loop ("device.workout.loop"). */
    using WatchStatSettings::workoutLoopSize;
    using WatchStatSettings::WorkoutLoop;

    /** The factory restore's progress budget and its phases. */
    static constexpr juce::uint32 restoreBudgetMs = 27000;
    static constexpr juce::uint32 restoreEraseShareMs = 12000;
    static constexpr juce::uint32 restoreDefaultsShareMs = 14000;
    static constexpr juce::uint32 restoreSettleMs = 1000;
    static constexpr juce::uint32 eraseLimitMs = 20000;

    explicit Kestrow (VornDevice_I* pluginDevice);
    ~Kestrow() override;

    //==============================================================================
    /** "device.firmware.version" for the empty or "main" image type; "" for any other. */
    juce::String getFirmwareVersion (const juce::String& imageType, int index) override;
    /** Positive when `a` is the newer. Versions are one letter, C or B, and a number; throws a
        plain character string ("compareFirmwareVersion: invalid version" or
        "compareFirmwareVersion: mismatched version types") for texts it cannot compare. */
    int compareFirmwareVersions (const juce::String& a, const juce::String& b) override;
    /** "device.clock.setmode" below 2 (a watch without it sets its clock automatically). */
    bool isClockSetAutomatically() override;
    void setClockSetAutomatically (bool automatic) override;

    /** The settings screens: the firmware shows extended statistics. */
    bool hasExtendedStatsFirmware() override;
    WorkoutLoop getWorkoutLoop() override;
    void setWorkoutLoop (const WorkoutLoop& flags) override;

    //==============================================================================
    int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String& pin,
                                   const juce::String& token) override;
    /** Runs the last upload sent and the service confirmed. */
    int getUploadedWorkoutCount() const override { return m_workoutUpload.getSentCount(); }
    /** The post-sync step: ephemeris, motivational messages, clock. */
    int accessTokenProtoThread (bool& webFailure) override;
    int userRecordsProtoThread (const juce::String& pin, bool& failed) override;
    /** Erases the watch and restores its defaults; `success` is false when the watch went away
        or either command failed. The ephemeris is brought up to date after a good restore. */
    int restoreDefaults (bool& success) override;
    /** The shared firmware update, then the GPS receiver's patch. */
    int firmwareUpdateProtoThread (bool& abandoned, bool recovery) override;
    /** The factory restore; both flags tell whether it succeeded. */
    int escapeHatchProtoThread (bool& restored, bool& followUp) override;
    /** The member's PIN flow; `which` non-zero starts from the PIN stored on the watch
        (through getPinProtoThread). */
    int requestPinProtoThread (int which, bool& success, juce::String& pin) override;
    int generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success) override;
    bool launchSetupPage (const juce::String& address) override;

    //==============================================================================
    WebManager& getWebManager() noexcept { return m_webManager; }
    const HttpServers& getServers() const noexcept { return m_servers; }
    KestrowWorkoutUpload& getWorkoutUpload() noexcept { return m_workoutUpload; }
    KestrowPostSync& getPostSync() noexcept { return m_postSync; }
    KestrowPatchUpdate& getPatchUpdate() noexcept { return m_patchUpdate; }

    /** The PIN the last upload verified and the one-time token it fetched. */
    const juce::String& getUploadPin() const noexcept { return m_uploadPin; }
    const juce::String& getUploadToken() const noexcept { return m_uploadToken; }

    /** Lets the configuration document write its device attributes to the watch. */
    void applyConfiguredAttributes();

    /** The watch's member attributes as the PIN flow reads and writes them. */
    WebManager::MemberAttributes& getMemberAttributes() noexcept;

    /** Polls a sent request while the watch is attached: Waiting while it runs, Done once it
        ended, Abandoned (the request released, the handle empty) when the watch went away or
        no device is attached any more. */
    PollResult pollWhileAttached (HttpRequestHandle& request) const;

    /** The command ended in its error state (or the watch went away): for the routines that
        must not take a failed command for a done one. */
    bool hasCommandFailed() const { return isDetached() || getCommandState() != stateDone; }

private:
    class MemberAttributes;

    WebManager m_webManager { "sd" };
    HttpServers m_servers { "sd" };
    std::unique_ptr<MemberAttributes> m_memberAttributes;
    KestrowWorkoutUpload m_workoutUpload { *this };
    KestrowPostSync m_postSync { *this };
    KestrowPatchUpdate m_patchUpdate { *this };

    /** What the last upload verified and fetched (the base's slot takes them read-only). */
    juce::String m_uploadPin, m_uploadToken;
    int m_restoreState = 0, m_escapeState = 0;
    juce::uint32 m_restoreClock = 0;
    bool m_restoreSucceeded = false, m_escapeSucceeded = false;

    JUCE_DECLARE_NON_COPYABLE (Kestrow)
};
} // namespace Linkora
