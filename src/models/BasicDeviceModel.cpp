#include "BasicDeviceModel.h"
#include "devices/AttributeKeys.h"

namespace Linkora
{
template <class DeviceBase>
ModelDefaults<DeviceBase>::ModelDefaults (VornDevice_I* pluginDevice, const char* className, const char* nameImage)
    : DeviceBase (pluginDevice), m_className (className), m_nameImage (nameImage)
{
}

template <class DeviceBase>
juce::String ModelDefaults<DeviceBase>::getFirmwareVersion (const juce::String&, int index)
{
    return index < 0 ? this->getAttributeAsString (Keys::firmwareVersion, "-1") : juce::String ("-1");
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    // Versions are a letter followed by a decimal number ("V1.170").
    const double left = a.substring (1).getDoubleValue(), right = b.substring (1).getDoubleValue();
    return left < right ? -1 : (left > right ? 1 : 0);
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    dataUploaded = false;
    webFailure = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::syncProfileProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::accessTokenProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::restoreDefaults (bool& success)
{
    success = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::firmwareUpdateProtoThread (bool& abandoned, bool)
{
    abandoned = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    restored = false;
    followUp = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::getPinProtoThread (int, bool& success, juce::String&)
{
    success = false;
    return 0;
}

// The two flavours the models are built on.
template class ModelDefaults<DeviceWithoutWebChecks>;
template class ModelDefaults<SportDevice>;
} // namespace Linkora
