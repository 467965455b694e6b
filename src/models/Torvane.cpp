#include "Torvane.h"

namespace Linkora
{
Torvane::Torvane (VornDevice_I* pluginDevice) : BasicDeviceModel (pluginDevice, "Torvane", "device_name_torvane_png")
{
}

//==============================================================================
// Activity sync and access tokens: the work lives in TorvaneActivitySync and TorvaneAccessTokens.
int Torvane::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    return m_activitySync.uploadWorkoutsProtoThread (dataUploaded, webFailure);
}

int Torvane::eraseWorkoutsProtoThread (bool&)
{
    return m_activitySync.eraseWorkoutsProtoThread();
}

int Torvane::accessTokenProtoThread (bool& webFailure)
{
    const int result = m_accessTokens.refreshAccessTokenProtoThread (m_tokenOk, true);
    if (result == 0 && ! m_tokenOk)
        webFailure = true;
    return result;
}
} // namespace Linkora
