/*
 * Gives the first-generation wristband its own answers about firmware, boot block, hardware faults
 * and identity, worked out from the band's attributes. Sync and restore are passed on to member
 * objects, which keep the progress of their routines, so the return codes go back to the caller
 * unchanged.
 */
#include "Torvane.h"
#include "devices/AttributeKeys.h"

namespace Linkora
{
Torvane::Torvane (VornDevice_I* pluginDevice) : Wristband (pluginDevice, "Torvane", "device_name_torvane_png")
{
}

juce::String Torvane::getFirmwareVersion (const juce::String& imageType, int)
{
    return firmwareVersionOf (imageType, true);
}

bool Torvane::isInBootBlock()
{
    if (getAttributeAsBoolean (Keys::inBootBlock, false))
        return true;
    // A network processor that answers no version, "0.0" or a x.255 version runs its boot loader.
    const auto net = getAttributeAsString (Keys::vnFirmwareVersion, {});
    // A missing attribute reads as empty and so counts as boot block too. "1.255" matches the
    // suffix, "1.25" does not.
    return net.isEmpty() || net == "0.0" || net.endsWithIgnoreCase (".255");
}

int Torvane::getHardwareFault()
{
    // With these defaults an unreported accelerometer or flash counts as a fault, but an
    // unreported battery flag does not. A missing accelerometer and a hot battery add up to 2 and
    // give severalHardwareFaults.
    const bool accel = getAttributeAsBoolean (Keys::accelPresent, false);
    const bool flash = getAttributeAsBoolean (Keys::flashPresent, false);
    const bool hot = getAttributeAsBoolean (Keys::batteryTemperature, false);
    const int faults = (accel ? 0 : 1) + (flash ? 0 : 1) + (hot ? 1 : 0);
    if (faults > 1)
        return severalHardwareFaults;
    if (! accel)
        return accelerometerMissing;
    if (! flash)
        return flashMissing;
    return hot ? batteryTooHot : noHardwareFault;
}

bool Torvane::isDesktopDataCurrent()
{
    // Before this state the band is not expected to have an identity, so its absence is no reason
    // to call the data out of date.
    if (getImprintState() < imprintIdentityObtained)
        return true;
    return getAttributeAsString (Keys::din, {}).isNotEmpty() && getAttributeAsString (Keys::udi, {}).isNotEmpty();
}

int Torvane::accessTokenProtoThread (bool&)
{
    // This needs no waiting, so it finishes in one call and leaves the failure flag alone.
    copyIdentityToRequests();
    return routineDone;
}

//==============================================================================
// Activity sync: the work lives in TorvaneActivitySync and TorvaneAccessTokens.
int Torvane::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    return m_activitySync.uploadWorkoutsProtoThread (dataUploaded, webFailure);
}

int Torvane::eraseWorkoutsProtoThread (bool&)
{
    return m_activitySync.eraseWorkoutsProtoThread();
}

//==============================================================================
int Torvane::restoreDefaults (bool& done)
{
    return m_restore.restoreDefaults (done);
}

int Torvane::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    return m_restore.escapeHatchProtoThread (restored, followUp);
}

void Torvane::gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData)
{
    // The base class gathers first; userData is filled by that call alone.
    Wristband::gatherDiagnostics (archive, device, userData);
    m_diagnostics.gatherFirstGeneration (archive, device);
}
} // namespace Linkora
