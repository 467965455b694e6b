#pragma once

#include "OstrelActivitySync.h"
#include "OstrelGraphicsPack.h"
#include "TorvaneAccessTokens.h"
#include "Wristband.h"
#include "WristbandDiagnostics.h"
#include "WristbandAccount.h"
#include "WristbandRestore.h"

namespace Linkora
{
/** The device model of the "torvanese" device type (the second-generation wristband): one
    firmware image, a boot-block flag of its own, and a self test instead of the fault code.
    Message thread, except getHardwareFaultReport (the error-report packer's thread). */
class Ostrel : public Wristband
{
public:
    /** The one firmware that passes the self test with the status bit clear. */
    static constexpr const char* selfTestExemptFirmware = "A0.34.1020a";
    /** "device.status" bit of a band whose status says nothing about its self test. */
    static constexpr juce::uint32 statusSelfTestValid = 0x20000;

    explicit Ostrel (VornDevice_I* pluginDevice);
    ~Ostrel() override;

    /** Hands the plug-in its reset and boot-block waits when the options give them. */
    void configureTimeouts (const Options& options) override;
    /** The empty type and "main" give the firmware version; any other type the empty text. */
    juce::String getFirmwareVersion (const juce::String& imageType, int index) override;
    /** The report subject of a background hardware-fault report (`background` is 1). */
    juce::String getHardwareFaultReport (int background) override;
    /** The status bit or the self-test bytes show a fault. */
    bool hasBackgroundHardwareFault() override;

    //==============================================================================
    // Post-sync: the band's identity and token go to the web manager's requests, then the
    // downloadable content is brought up to date.
    int accessTokenProtoThread (bool& webFailure) override;

    //==============================================================================
    // Activity sync (message thread): per-activity uploads that move the band's token; the
    // band's store is never erased by the program.
    int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&) override;
    int eraseWorkoutsProtoThread (bool& erased) override;
    TorvaneAccessTokens& getAccessTokens() noexcept { return m_accessTokens; }
    OstrelActivitySync& getActivitySync() noexcept { return m_activitySync; }
    int getUploadedWorkoutCount() const override { return m_activitySync.getUploadedWorkouts(); }

    //==============================================================================
    // Goal-animation pack, factory restore, escape hatch (message thread) and the error
    // report's diagnostics (the report packer's thread).
    int updateDownloadableContentProtoThread (bool& enabled) override;
    OstrelGraphicsPack& getGraphicsPack() noexcept { return m_graphicsPack; }
    int restoreDefaults (bool& done) override;
    int escapeHatchProtoThread (bool& restored, bool& followUp) override;
    void gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData) override;

protected:
    Ostrel (VornDevice_I* pluginDevice, const char* className, const char* nameImage);

    /** Set once the activity sync wrote the service's current metrics to the band. */
    bool m_currentMetricsRead = false;

    /** Profile, goals, band name, web events and desktop-data rebuild (message thread). */
    WristbandAccount& getAccount() noexcept override { return m_account; }

private:
    int m_postSyncState = 0;
    TorvaneAccessTokens m_accessTokens { *this, m_webManager, "Ostrel" };
    OstrelActivitySync m_activitySync { *this, m_webManager, m_accessTokens, m_currentMetricsRead };
    OstrelGraphicsPack m_graphicsPack { *this };
    WristbandRestore m_restore { *this, &m_graphicsPack };
    WristbandDiagnostics m_diagnostics { *this, [this] {
        return m_activitySync.isRunning() || m_graphicsPack.isRunning() || m_restore.isRunning();
    } };
    WristbandAccount m_account { *this, m_webManager, m_accessTokens, WristbandStyle::secondGenerationStyle() };

    JUCE_DECLARE_NON_COPYABLE (Ostrel)
};
} // namespace Linkora
