#pragma once

#include "TorvaneAccessTokens.h"
#include "Wristband.h"
#include "WristbandAccount.h"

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

protected:
    Ostrel (VornDevice_I* pluginDevice, const char* className, const char* nameImage);

    /** Set once the activity sync wrote the service's current metrics to the band. */
    bool m_currentMetricsRead = false;

    /** Profile, goals, band name, web events and desktop-data rebuild (message thread). */
    WristbandAccount& getAccount() noexcept override { return m_account; }
    TorvaneAccessTokens& getAccessTokens() noexcept { return m_accessTokens; }

private:
    int m_postSyncState = 0;
    TorvaneAccessTokens m_accessTokens { *this, m_webManager, "Ostrel" };
    WristbandAccount m_account { *this, m_webManager, m_accessTokens, WristbandStyle::secondGenerationStyle() };

    JUCE_DECLARE_NON_COPYABLE (Ostrel)
};
} // namespace Linkora
