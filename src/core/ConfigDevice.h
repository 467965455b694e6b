#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    What the configuration queries need to know about a device, and the attribute writes
    they make. The core does not depend on the device layer: the device layer wraps a
    `Linkora::Device` in this interface (devices/DeviceConfigQueries.h), and tests give
    small fakes.

    Called on the thread that runs the query (the message thread), with the document lock held.
*/
class ConfigDevice
{
public:
    /** The data type of a device attribute, as far as the configuration cares. */
    enum class AttributeType
    {
        text,
        boolean,
        signedInteger,
        unsignedInteger,
        real,
        binary,
        other    // signed 64-bit, or an attribute the device does not have
    };

    virtual ~ConfigDevice() = default;

    /** The key of the device's records in the document (the device's kind name). */
    virtual juce::String getKindName() const = 0;
    /** The firmware version of an image type; index -1 = the device's own, 0 and 1 the sensors. */
    virtual juce::String getFirmwareVersion (const juce::String& imageType, int index) const = 0;
    /** Whether the device holds an image of that type at all ("main" always): a device asked
        for the version of a type it lacks says so in the log. */
    virtual bool hasImageType (const juce::String& imageType) const = 0;
    /** The user's display name on the device; empty when no user is set. */
    virtual juce::String getUserDisplayName() const = 0;
    /** Whether the device says the first-use wizard was seen (false when unreadable). */
    virtual bool hasSeenFirstUseWizard() const = 0;
    /** The GPS patch status and CRC (0 when unreadable). */
    virtual unsigned int getGpsPatchStatus() const = 0;
    virtual unsigned int getGpsPatchCrc() const = 0;
    /** For a sensor-puck charger: the pucks present (bits 8-10 of the sensor status, shifted
        down) and ready (bits 0-2); false for every other device. */
    virtual bool getSensorFields (unsigned int& present, unsigned int& ready) const = 0;

    /** The type of the named attribute in the device's attribute set. */
    virtual AttributeType getAttributeType (const juce::String& key) const = 0;
    /** Writes an attribute with the full access mask. */
    virtual void setTextAttribute (const juce::String& key, const juce::String& value) = 0;
    virtual void setBooleanAttribute (const juce::String& key, bool value) = 0;
    virtual void setSignedAttribute (const juce::String& key, int value) = 0;
    virtual void setUnsignedAttribute (const juce::String& key, unsigned int value) = 0;
    virtual void setRealAttribute (const juce::String& key, double value) = 0;
};
} // namespace Linkora
