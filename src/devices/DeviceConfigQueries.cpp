/*
 * Answers the configuration's questions about a device by passing them on to a Device and its
 * plug-in. The static helpers share one path: they check that a configuration exists, fetch the
 * current device from the manager, wrap it in a short-lived view and hand both to a ConfigFile
 * query. That query reaches the instance methods through the ConfigDevice interface, so plug-in
 * data types and device classes are translated here and stay out of the core.
 */
#include "DeviceConfigQueries.h"
#include "AttributeKeys.h"
#include "DeviceManager.h"
#include "ZylDevice.h"
#include "core/ConfigFile.h"
#include "core/ProcessConstants.h"

#include <memory>

namespace Linkora
{
namespace
{
/** Runs a query with the current device (or none) when a configuration exists. */
template <typename Result, typename Query>
Result askAboutCurrentDevice (Result fallback, Query query)
{
    // Tested before anything else, so without a configuration neither the device manager nor
    // ConfigFile::getInstance is touched.
    if (! ConfigFile::exists())
        return fallback;
    // The counted reference keeps the device alive during the query, even if a plug-in's thread
    // removes it from the manager's list meanwhile.
    auto device = DeviceConfigQueries::getCurrentDevice();
    std::unique_ptr<DeviceConfigQueries> view;
    // The view is built only for a real device, since its constructor asserts on null. Otherwise
    // the query receives a null ConfigDevice.
    if (device != nullptr)
        view = std::make_unique<DeviceConfigQueries> (device.get());
    return query (*ConfigFile::getInstance(), view.get());
}
} // namespace

DeviceConfigQueries::DeviceConfigQueries (Device* device) : m_device (device)
{
    // The methods below use m_device without a check, so null is the caller's mistake; the
    // assertion stops only debug builds.
    jassert (device != nullptr);
}

VornObjectPtr<Device> DeviceConfigQueries::getCurrentDevice()
{
    // Asking must not create a manager: before start-up or after deleteInstance the answer is
    // simply no device.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getCurrentDevice() : VornObjectPtr<Device>();
}

juce::String DeviceConfigQueries::getEphemerisUrl()
{
    return askAboutCurrentDevice (juce::String(), [] (ConfigFile& c, const ConfigDevice* d) { return c.getEphemerisUrl (d); });
}

juce::String DeviceConfigQueries::getAttaboyUrl()
{
    return askAboutCurrentDevice (juce::String(), [] (ConfigFile& c, const ConfigDevice* d) { return c.getAttaboyUrl (d); });
}

juce::String DeviceConfigQueries::getHelpParam()
{
    return askAboutCurrentDevice (juce::String(), [] (ConfigFile& c, const ConfigDevice* d) { return c.getHelpParam (d); });
}

int DeviceConfigQueries::getSoftwareUpdateInfo()
{
    return askAboutCurrentDevice (0, [] (ConfigFile& c, const ConfigDevice* d) { return c.getSoftwareUpdateInfo (d); });
}

//==============================================================================
juce::String DeviceConfigQueries::getKindName() const { return m_device->getKindName(); }

juce::String DeviceConfigQueries::getFirmwareVersion (const juce::String& imageType, int index) const
{
    return m_device->getFirmwareVersion (imageType, index);
}

// An empty type is accepted without asking the device. The comparisons are case-sensitive.
bool DeviceConfigQueries::hasImageType (const juce::String& imageType) const
{
    // Besides its main image a device has at most one more: the first band's network
    // processor, the charger's pucks.
    return imageType.isEmpty() || imageType == firmwareTypeMain || imageType == m_device->getDefaultFirmwareImageType();
}

juce::String DeviceConfigQueries::getUserDisplayName() const { return m_device->getUserDisplayName(); }

bool DeviceConfigQueries::hasSeenFirstUseWizard() const
{
    return m_device->getAttributeAsBoolean (Keys::seenFirstUseWizard, false);
}

unsigned int DeviceConfigQueries::getGpsPatchStatus() const { return m_device->getAttributeAsUInteger (Keys::gpsPatchStatus, 0); }

unsigned int DeviceConfigQueries::getGpsPatchCrc() const { return m_device->getAttributeAsUInteger (Keys::gpsPatchCrc, 0); }

// When the result is false both outputs are left untouched, so callers must test it before reading
// them.
bool DeviceConfigQueries::getSensorFields (unsigned int& present, unsigned int& ready) const
{
    if (! juce::String (m_device->getClassName()).equalsIgnoreCase (zylDeviceType))
        return false;
    // A second, temporary wrapper around the same device, made only once the class name has
    // matched.
    const ZylDevice charger (m_device.get());
    present = charger.getSensorStatusHighField();
    ready = charger.getSensorStatusLowField();
    return true;
}

ConfigDevice::AttributeType DeviceConfigQueries::getAttributeType (const juce::String& key) const
{
    auto* pluginDevice = m_device->getPluginDevice();
    if (pluginDevice == nullptr)
        return AttributeType::other;
    switch (pluginDevice->getAttributeType (key.toRawUTF8()))
    {
        case VornDataType_Text:     return AttributeType::text;
        case VornDataType_Boolean:  return AttributeType::boolean;
        case VornDataType_SInteger: return AttributeType::signedInteger;
        case VornDataType_UInteger: return AttributeType::unsignedInteger;
        case VornDataType_Real:     return AttributeType::real;
        case VornDataType_Binary:   return AttributeType::binary;
        // A data type not listed above looks the same to callers as a missing plug-in device.
        default:                    return AttributeType::other;
    }
}

// There is a setter for each type that getAttributeType reports, except binary and other. The
// setters return nothing; code that must know whether the device took a value calls Device itself,
// as Emped::setCalibration does.
void DeviceConfigQueries::setTextAttribute (const juce::String& key, const juce::String& value)
{
    m_device->setAttributeFromString (key.toRawUTF8(), value);
}

void DeviceConfigQueries::setBooleanAttribute (const juce::String& key, bool value)
{
    m_device->setAttributeFromBoolean (key.toRawUTF8(), value);
}

void DeviceConfigQueries::setSignedAttribute (const juce::String& key, int value)
{
    m_device->setAttributeFromSInteger (key.toRawUTF8(), value);
}

void DeviceConfigQueries::setUnsignedAttribute (const juce::String& key, unsigned int value)
{
    m_device->setAttributeFromUInteger (key.toRawUTF8(), value);
}

void DeviceConfigQueries::setRealAttribute (const juce::String& key, double value)
{
    m_device->setAttributeFromReal (key.toRawUTF8(), value);
}
} // namespace Linkora
