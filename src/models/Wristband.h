#pragma once

#include "BasicDeviceModel.h"
#include "core/ResumableRoutine.h"
#include "web/TorvaneWebManager.h"

#include <utility>

namespace Linkora
{
struct WristbandAccount;

/**
    What the two wristband generations (Torvane, Ostrel and its Sarkel variant) share: the
    web manager of the "tv" group, the firmware-version rules, the hardware-presence flags,
    the identity and web-check queries and the goal-aware situation report. Message thread,
    unless an operation says otherwise.
*/
class Wristband : public BasicDeviceModel
{
public:
    /** Bits of the controller's pending user-information changes (staged on the band, not
        yet sent to the web). */
    enum PendingChange : juce::uint32
    {
        currentGoalChanged = 0x1,
        futureGoalChanged = 0x2,
        bandNameChanged = 0x8
    };

    /** The mode of a report about a failed goal or band-name change, addressed to the
        settings tab its third text names. */
    static constexpr int reportForSettingsTab = 3;

    /** The goal services and the service's answer for a goal below the day's count so far. */
    static constexpr int serviceCreateDailyGoal = 13;
    static constexpr int serviceUpdateDailyGoal = 14;
    static constexpr int goalBelowCurrentErrorCode = 1055491;

    /** A band that is not fully imprinted looks at its web events this often. */
    static constexpr juce::uint32 webCheckIntervalMs = 3000;

    /** Imprint states of "athlete.1.imprint-state". */
    static constexpr unsigned int imprintIdentityObtained = 5;
    static constexpr unsigned int imprintWebSetUp = 10;
    static constexpr unsigned int imprintComplete = 100;

    /** Compares two firmware versions: positive when `a` is the newer. Throws a plain
        character string ("compareFirmwareVersion: invalid version" or
        "compareFirmwareVersion: mismatched version types") for texts it cannot compare. */
    int compareFirmwareVersions (const juce::String& a, const juce::String& b) override;
    static int compareVersionTexts (const juce::String& a, const juce::String& b);

    bool isClockSetAutomatically() override;
    void setClockSetAutomatically (bool automatic) override;

    /** "device.status.accel-present" reads true. */
    bool isAccelPresent() override;
    /** The accelerometer is not confirmed: the band's activity cannot be trusted. */
    bool isFaultBlockingUpload() override;
    /** "device.status.flash-present" reads true. */
    bool isFlashPresent() override;
    /** The accelerometer or the flash memory is not confirmed. */
    bool isHardwareMissing();

    /** Without confirmed flash memory the band cannot take a network-processor image. */
    void filterFirmwareImages (juce::Array<FirmwareImageEntry>& images) override;

    /** The band has no PIN of its own: ends at once and leaves its outputs alone. */
    int getPinProtoThread (int, bool&, juce::String&) override { return routineDone; }
    int generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success) override;
    bool launchSetupPage (const juce::String& token) override;
    unsigned int getImprintState() override;

    /** A goal the service refused for being below the day's count gets its own report;
        with changes still pending, any report asks the user to try again on their tab. */
    SitRep* makeSitRep (WebException* failure) override;
    /** The same with the pending-change mask given (the report owns the failure). */
    SitRep* makeSitRep (WebException* failure, juce::uint32 pendingChanges);

    /** Records the controller's pending user-information changes, for the next report. */
    void setPendingChanges (juce::uint32 mask) noexcept { m_pendingChanges = mask; }

    bool isWebCheckDue() override;
    /** The band's web check: its identity while it has none, then its web events. */
    int checkWebForChangesProtoThread (juce::String& pin, bool& changed) override;

    TorvaneWebManager& getWebManager() noexcept { return m_webManager; }

    //==============================================================================
    // The member account: profile, goals, band name, web events, desktop-data rebuild.

    /** Names of the controller's pending user-information changes for a wristband; any
        other name is left alone. */
    static constexpr const char* pendingCurrentGoal = "currentGoal";
    static constexpr const char* pendingFutureGoal = "futureGoal";
    static constexpr const char* pendingBandName = "bandName";
    /** The pending changes that a set of PendingChange bits stands for (a settings tab's
        saved edits); changeMaskOf answers the other way. */
    static juce::NamedValueSet pendingChangesFor (juce::uint32 mask);

    int syncProfileProtoThread (bool& webFailure) override;
    /** Pushes the pending goal and band-name changes; each name whose push succeeded goes. */
    int setUserInfoProtoThread (juce::NamedValueSet& pendingChanges) override;
    int rebuildDesktopDataProtoThread() override;

    /** The bits of a pending-change set (PendingChange). */
    static juce::uint32 changeMaskOf (const juce::NamedValueSet& pendingChanges);

    virtual WristbandAccount& getAccount() noexcept = 0;

protected:
    Wristband (VornDevice_I* pluginDevice, const char* className, const char* nameImage);

    /** The version of an image type: the empty type and "main" give the main firmware
        version (with the network processor's after a "/" for the empty type when
        `withNetworkProcessor`), "net" the network processor's. */
    juce::String firmwareVersionOf (const juce::String& imageType, bool withNetworkProcessor);

    /** Hands the band's identity and access token to the web manager's requests. */
    void copyIdentityToRequests();

    TorvaneWebManager m_webManager { "tv" };
    /** Millisecond counter when the last web check finished; 0 before the first. */
    juce::uint32 m_lastWebCheckTime = 0;
    /** The activity sync's time estimates and the progress it last showed. */
    juce::uint32 m_readEstimateMs = 0;
    juce::uint32 m_convertEstimateMs = 0;
    float m_syncProgress = 0.0f;

private:
    juce::uint32 m_pendingChanges = 0;

    JUCE_DECLARE_NON_COPYABLE (Wristband)
};
} // namespace Linkora
