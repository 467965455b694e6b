#pragma once

#include "Device.h"
#include "core/ConfigDevice.h"

namespace Linkora
{
/**
    The configuration queries' view of one attached device: ConfigFile's device queries take
    it, so that the core never depends on the device layer.

        auto& config = *ConfigFile::getInstance();
        const int status = config.getFirmwareUpdateStatus (DeviceConfigQueries (device), &paths,
                                                           getLocaleName(), &moreInfoUrl, &moreInfoFile);

    Holds a counted reference to the device for its own lifetime. Message thread, like the
    queries. The static helpers answer the queries that concern the current device (the only
    attached one), without a device when none or several are attached.
*/
class DeviceConfigQueries : public ConfigDevice
{
public:
    explicit DeviceConfigQueries (Device* device);

    /** The device manager's current device, or null (it exists only while the manager does). */
    static VornObjectPtr<Device> getCurrentDevice();

    /** ConfigFile::getEphemerisUrl / getAttaboyUrl / getHelpParam / getSoftwareUpdateInfo for
        the current device (message thread; "" or 0 when there is no configuration). */
    static juce::String getEphemerisUrl();
    static juce::String getAttaboyUrl();
    static juce::String getHelpParam();
    static int getSoftwareUpdateInfo();

    //==============================================================================
    juce::String getKindName() const override;
    juce::String getFirmwareVersion (const juce::String& imageType, int index) const override;
    bool hasImageType (const juce::String& imageType) const override;
    juce::String getUserDisplayName() const override;
    bool hasSeenFirstUseWizard() const override;
    unsigned int getGpsPatchStatus() const override;
    unsigned int getGpsPatchCrc() const override;
    bool getSensorFields (unsigned int& present, unsigned int& ready) const override;
    AttributeType getAttributeType (const juce::String& key) const override;
    void setTextAttribute (const juce::String& key, const juce::String& value) override;
    void setBooleanAttribute (const juce::String& key, bool value) override;
    void setSignedAttribute (const juce::String& key, int value) override;
    void setUnsignedAttribute (const juce::String& key, unsigned int value) override;
    void setRealAttribute (const juce::String& key, double value) override;

private:
    VornObjectPtr<Device> m_device;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceConfigQueries)
};
} // namespace Linkora
