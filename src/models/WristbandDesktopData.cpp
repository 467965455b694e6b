/*
 * Finds a band's DIN and UDI again by fetching the member's registered devices and comparing their
 * serial numbers with the band's. The walk puts a listed device's id into the request, fetches
 * that device's record and stops at the first match, whose identity is written to the band.
 * Success and failure meet in one closing stage, which sets the imprint state and hands the
 * identity to the requests. The routine returns to its caller while it waits, so the loop index,
 * records and flags live in members, not locals.
 */
#include "WristbandDesktopData.h"

#include "TorvaneAccessTokens.h"
#include "WristbandProfileSync.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "devices/TorvaneDevice.h"
#include "web/TorvaneWebManager.h"

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandDesktopData";

namespace
{
    constexpr unsigned int imprintFresh = 0, imprintTokensOnly = 20, imprintComplete = 100;
}

WristbandDesktopData::WristbandDesktopData (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens,
                                            WristbandProfileSync& profile, const WristbandStyle& style)
    : m_band (band), m_webManager (webManager), m_tokens (tokens), m_profile (profile), m_style (style), m_infoCall (tokens)
{
}

Json::ArrayIndex WristbandDesktopData::countDevices (const Json::Value& deviceList)
{
    return deviceList.isArray() || deviceList.isObject() ? deviceList.size() : 0;
}

// Addresses an object by position in its member names, so that the walk can treat both list shapes
// alike. The reference points into m_profileRecord, or to a shared null when there is no such
// entry, and holds only until that record is filled again.
const Json::Value& WristbandDesktopData::entry (Json::ArrayIndex index) const
{
    static const Json::Value none;
    const auto& list = m_profileRecord.deviceList;
    if (list.isArray())
        return list[index];
    if (list.isObject())
    {
        const auto names = list.getMemberNames();
        return index < names.size() ? list[names[index]] : none;
    }
    return none;
}

// A first-generation band that still holds an access token gets 20; a second-generation band, or
// one without the token, gets 0.
unsigned int WristbandDesktopData::unrecoveredImprintState() const
{
    if (m_style.secondGeneration || m_band.getAttributeAsString (Keys::accessToken, {}).isEmpty())
        return imprintFresh;
    return imprintTokensOnly;
}

int WristbandDesktopData::rebuildDesktopDataProtoThread()
{
    LK_ROUTINE_BEGIN (m_state);
    LK_LOG (2, "REGENERATING DDB\n");
    m_band.setClockSetAutomatically (true);
    m_found = false;

    if (m_band.getAttributeAsString (Keys::accessToken, {}).isEmpty() || m_band.getAttributeAsString (Keys::refreshToken, {}).isEmpty())
        goto finish;

    m_webManager.setRequestVariable ("access-token", m_band.getAttributeAsString (Keys::accessToken, {}));
    m_ok = false;
    // A failed profile request leaves m_ok false, which makes the count 0: the walk is skipped and
    // the band is handled as not found.
    LK_ROUTINE_CALL (m_state, waitProfile, m_profile.getProfileProtoThread (m_profileRecord, m_ok, false));

    // The newest registration is the likeliest: the walk starts at the end of the list.
    for (m_index = m_ok ? countDevices (m_profileRecord.deviceList) : 0; m_index > 0 && ! m_found; --m_index)
    {
        {
            // m_index runs one ahead of the entry: three devices are read as 2, 1, 0, and the
            // unsigned index ends at 0 without wrapping. The block ends the reference's life
            // before the next wait.
            const auto& device = entry (m_index - 1);
            m_webManager.setRequestVariable ("udi", device.isObject() && device["userDeviceId"].isString()
                                                        ? juce::String::fromUTF8 (device["userDeviceId"].asCString())
                                                        : juce::String());
        }
        // Emptied so that the previous device's serial number cannot be compared after a failed
        // request.
        m_info = {};
        m_ok = false;
        LK_ROUTINE_CALL (m_state, waitDeviceInfo,
                         m_infoCall.run ([this] { return m_webManager.getDeviceInfoProtoThread (m_info, m_ok); }, [this] { m_info = {}; },
                                         m_info, m_ok, "Retrying Get DeviceInfo Request\n", false));
        if (WristbandWebCall::isSuccess (m_ok, m_info) && m_info.serialNumber == m_band.getSerialNumber())
        {
            LK_LOG (3, "Found matching serial number\n");
            m_band.setAttributeFromString (Keys::din, m_info.din);
            m_band.setAttributeFromString (Keys::udi, m_webManager.getRequestVariable ("udi"));
            TorvaneAccessTokens::copyIdentityToRequests (m_band, m_webManager);
            m_found = true;
        }
    }

finish:
    if (m_found)
    {
        LK_LOG (1, "%s::rebuildDesktopDataProtoThread DIN=%s, UDI=%s\n", m_style.className,
                m_band.getAttributeAsString (Keys::din, {}).toRawUTF8(), m_band.getAttributeAsString (Keys::udi, {}).toRawUTF8());
        // The member's own device list holds this band: its set-up is complete.
        LK_LOG (2, "Imprint-State = SETUP COMPLETE\n");
        TorvaneDevice (&m_band).setImprintStateAndWait (imprintComplete);
    }
    else
    {
        if (m_band.getAttributeAsString (Keys::refreshToken, {}).isNotEmpty())
            LK_LOG (1, "No matching device found\n");
        const auto state = unrecoveredImprintState();
        LK_LOG (2, "%s\n", state == imprintFresh ? (m_style.secondGeneration ? "DDB re-building... Imprint-State = *** FRESH ***"
                                                                             : "Imprint-State = FRESH")
                                                  : "Imprint-State = SETUP COMPLETE");
        TorvaneDevice (&m_band).setImprintStateAndWait (state);
    }
    // An unsuccessful walk leaves the udi of the last device tried in the request variables, so
    // the band's own identity is copied over it.
    TorvaneAccessTokens::copyIdentityToRequests (m_band, m_webManager);
    m_tokens.requireDinAndUdi ("");
    LK_LOG (2, "DDB REGENERATE COMPLETE\n");
    LK_ROUTINE_END (m_state);
}
} // namespace Linkora
