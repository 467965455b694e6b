#pragma once

#include "BasicDeviceModel.h"
#include "core/ResumableRoutine.h"
#include "web/WebManager.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace Linkora
{
/**
    The device model of the "zylbase" device type: the charger that holds two shoe-sensor
    pucks. The charger has no workouts, profile or web events of its own; the model answers
    the charger's and the pucks' firmware versions and charge, restores factory defaults,
    updates firmware once freshly inserted pucks have settled, and puts the pucks' identities
    and fault logs into the error report.

    Puck n (0 or 1) owns the attributes under "device.sensor." + (n + 1) + "."; bit n of
    "device.sensor-status" is set while it sits in the charger. The charger has two bays:
    no operation reads a key of a third puck.

    Routines run on the message thread, one step per controller tick, and never block it;
    gatherDiagnostics runs on the error-report packer's thread and waits there for the
    pucks' fault logs.
*/
class Zyl : public BasicDeviceModel
{
public:
    /** Bays in the charger. */
    static constexpr int puckCount = 2;

    /** How long a firmware update waits for freshly inserted pucks to report their versions. */
    static constexpr juce::uint32 puckSettleMs = 4000;
    /** The pause before a restore reads the reset state, and around an escape-hatch or
        firmware update: the charger needs it before it answers again. */
    static constexpr juce::uint32 chargerPauseMs = 800;
    /** How long a restore waits for the reset state to return to 0 and its command to end,
        counted from the start: as long as the command itself may take. */
    static constexpr juce::uint32 resetStateLimitMs = Device::restoreDefaultsLimitMs;
    /** How long the fault logs of the pucks get to arrive, and how often they are looked for. */
    static constexpr juce::uint32 faultLogWaitMs = 2000;
    static constexpr int faultLogPollMs = 250;
    /** The status panel's progress bar eases up by one step every step time. */
    static constexpr double progressBarStep = 0.01;
    static constexpr juce::uint32 progressBarStepMs = 15;

    /** Keys of the charger and of a puck (under its prefix). */
    static constexpr const char* resetStateKey = "device.reset-state";
    static constexpr const char* faultLogName = "fault-log";

    explicit Zyl (VornDevice_I* pluginDevice);

    //==============================================================================
    // Device operations

    /** The empty type and "main": the charger's version; "sensor": puck `index`'s version
        (empty for an index other than 0 or 1); any other type: empty. */
    juce::String getFirmwareVersion (const juce::String& imageType, int index) override;
    juce::String getDefaultFirmwareImageType() const override { return "sensor"; }
    /** Positive when `a` is the newer. Throws a plain character string
        ("compareFirmwareVersion: invalid version" or "compareFirmwareVersion: mismatched
        version types") for texts it cannot compare. */
    int compareFirmwareVersions (const juce::String& a, const juce::String& b) override;
    static int compareVersionTexts (const juce::String& a, const juce::String& b);
    /** The charger keeps no clock of its own. */
    bool isClockSetAutomatically() override { return false; }
    void setClockSetAutomatically (bool) override {}
    /** 0 no puck in the charger, 1 a puck is charging (below 100 %), 2 every puck charged. */
    int getBatteryChargeState() override;
    /** The identity, then per present puck its fault log and identity (blocks the calling
        thread while the charger fetches the fault logs: never the message thread). */
    void gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData) override;

    /** Nothing to upload: ends at once, the flags as the caller set them. */
    int uploadWorkoutsProtoThread (bool&, bool&, const juce::String&, const juce::String&) override { return routineDone; }
    /** Restores factory defaults; `success` is set only when the charger came back from its
        reset state within the bound and the command reported success. 2 or 4 while it runs. */
    int restoreDefaults (bool& success) override;
    /** Lets freshly inserted pucks settle, then runs the firmware update; `abandoned` is set
        when the update failed (with `recovery`, on the first failure) or the charger went. */
    int firmwareUpdateProtoThread (bool& abandoned, bool recovery) override;
    /** Reinstalls the charger's firmware in the escape-hatch mode; `restored` on success. */
    int escapeHatchProtoThread (bool& restored, bool& followUp) override;
    juce::String getEscapeHatchDescription() const override;
    int generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success) override;

    //==============================================================================
    // Pucks (any thread)

    /** "device.sensor." + (index + 1) + "." + name. */
    static juce::String puckKey (int index, const char* name);
    /** Bit `index` of the presence field; false for an index past the second bay. */
    bool isPuckPresent (int index) const;
    juce::String getPuckVersion (int index) const;
    juce::String getPuckSerialNumber (int index) const;
    /** A binary attribute of the puck ("db", "userid", "fault-log"); none when it is
        missing, of another type or empty. */
    std::optional<std::vector<juce::uint8>> getPuckBytes (int index, const char* name) const;
    /** Both pucks report a version (logged when the pair changed). */
    bool arePucksSettled();
    /** A present puck's identity: "serialNumber" and "firmwareVersion" (when not empty),
        "db" and "userId" (the bytes as integers, when present); none without the puck. */
    std::optional<Json::Value> getPuckInfo (int index) const;
    /** Asks every present puck for its fault log and waits for them together, at most
        faultLogWaitMs (not at all on the message thread, which must not block, nor once the
        charger has gone). A puck that is absent or did not deliver has none. */
    std::array<std::optional<std::vector<juce::uint8>>, puckCount> readPuckFaultLogs();

    /** Replaces where the routines read the time, a monotonic millisecond counter (tests). */
    void setClock (std::function<juce::uint32()> milliseconds) { m_milliseconds = std::move (milliseconds); }
    /** Shortens the restore's bound (tests). */
    void setResetStateLimitMs (juce::uint32 limit) noexcept { m_resetStateLimitMs = limit; }

    WebManager& getWebManager() noexcept { return m_webManager; }

private:
    juce::uint32 now() const { return m_milliseconds(); }
    /** The restore's wait condition: false once the reset state is 0 and the command has
        ended, the bound has passed (m_restoreTimedOut) or the charger has gone. Shows the
        command's progress meanwhile. */
    bool isRestoreRunning();
    /** Raises the shown progress to `fraction` (kept within 0 to 1, never lowered). */
    void showRestoreProgress (double fraction);

    WebManager m_webManager { "sd" };
    std::function<juce::uint32()> m_milliseconds { [] { return juce::Time::getMillisecondCounter(); } };
    juce::uint32 m_resetStateLimitMs = resetStateLimitMs;

    int m_restoreState = 0;
    juce::uint32 m_restoreStart = 0;
    juce::uint32 m_progressEaseMs = 0;
    double m_restoreProgress = 0.0;
    bool m_restoreTimedOut = false;

    int m_updateState = 0;
    juce::uint32 m_updateStart = 0;

    int m_escapeState = 0;
    juce::uint32 m_escapeStart = 0;

    juce::String m_loggedPuckVersions;

    JUCE_DECLARE_NON_COPYABLE (Zyl)
};
} // namespace Linkora
