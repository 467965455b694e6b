#include "BasicDeviceModel.h"
#include "devices/AttributeKeys.h"

namespace Linkora
{
BasicDeviceModel::BasicDeviceModel (VornDevice_I* pluginDevice, const char* className, const char* nameImage)
    : Device (pluginDevice), m_className (className), m_nameImage (nameImage)
{
}

juce::String BasicDeviceModel::getFirmwareVersion (const juce::String&, int index)
{
    return index < 0 ? getAttributeAsString (Keys::firmwareVersion, "-1") : juce::String ("-1");
}

int BasicDeviceModel::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    // Versions are a letter followed by a decimal number ("V1.170").
    const double left = a.substring (1).getDoubleValue(), right = b.substring (1).getDoubleValue();
    return left < right ? -1 : (left > right ? 1 : 0);
}

int BasicDeviceModel::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    dataUploaded = false;
    webFailure = false;
    return 0;
}

int BasicDeviceModel::syncProfileProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

int BasicDeviceModel::accessTokenProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

int BasicDeviceModel::restoreDefaults (bool& success)
{
    success = false;
    return 0;
}

int BasicDeviceModel::firmwareUpdateProtoThread (bool& abandoned, bool)
{
    abandoned = false;
    return 0;
}

int BasicDeviceModel::checkWebForChangesProtoThread (const juce::String&, bool& changed)
{
    changed = false;
    return 0;
}

int BasicDeviceModel::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    restored = false;
    followUp = false;
    return 0;
}

int BasicDeviceModel::getPinProtoThread (int, bool& success, juce::String&)
{
    success = false;
    return 0;
}
} // namespace Linkora
