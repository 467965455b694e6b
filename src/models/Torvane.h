#pragma once

#include "Wristband.h"
#include "TorvaneAccessTokens.h"
#include "TorvaneActivitySync.h"
#include "WristbandDiagnostics.h"
#include "WristbandRestore.h"
#include "WristbandAccount.h"

namespace Linkora
{
/** The device model of the "torvane" device type: the first-generation wristband, with its
    network processor as a second firmware image. Message thread. */
class Torvane : public Wristband
{
public:
    /** Hardware-fault codes of getHardwareFault. */
    enum HardwareFault
    {
        noHardwareFault = 0,
        accelerometerMissing = 1,
        flashMissing = 2,
        severalHardwareFaults = 3,
        batteryTooHot = 4
    };

    explicit Torvane (VornDevice_I* pluginDevice);

    /** The empty type gives "main/net" (the main version alone without a network-processor
        version), "main" and "net" their own versions; any other type the empty text. */
    juce::String getFirmwareVersion (const juce::String& imageType, int index) override;
    juce::String getDefaultFirmwareImageType() const override { return "net"; }
    /** Also in the boot block when the network processor shows no usable version. */
    bool isInBootBlock() override;
    int getHardwareFault() override;
    /** False while the band's identity is known to be incomplete. */
    bool isDesktopDataCurrent() override;

    //==============================================================================
    // Post-sync: the band's identity and token go to the web manager's requests.
    int accessTokenProtoThread (bool& webFailure) override;

    //==============================================================================
    // Activity sync and access tokens (message thread).
    int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&) override;
    int eraseWorkoutsProtoThread (bool&) override;
    TorvaneAccessTokens& getAccessTokens() noexcept { return m_accessTokens; }
    TorvaneActivitySync& getActivitySync() noexcept { return m_activitySync; }
    int getUploadedWorkoutCount() const override { return m_activitySync.getUploadedWorkouts(); }

    //==============================================================================
    // Factory restore, escape hatch (message thread) and the error report's diagnostics
    // (the report packer's thread).
    int restoreDefaults (bool& done) override;
    int escapeHatchProtoThread (bool& restored, bool& followUp) override;
    void gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData) override;

    /** Profile, goals, band name, web events and desktop-data rebuild (message thread). */
    WristbandAccount& getAccount() noexcept override { return m_account; }

private:
    TorvaneAccessTokens m_accessTokens { *this, m_webManager };
    TorvaneActivitySync m_activitySync { *this, m_webManager, m_accessTokens };
    WristbandRestore m_restore { *this, nullptr };
    WristbandDiagnostics m_diagnostics { *this, [this] { return m_activitySync.isRunning() || m_restore.isRunning(); } };
    WristbandAccount m_account { *this, m_webManager, m_accessTokens, WristbandStyle::firstGenerationStyle() };

    JUCE_DECLARE_NON_COPYABLE (Torvane)
};
} // namespace Linkora
