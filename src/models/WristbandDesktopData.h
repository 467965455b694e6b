#pragma once

#include "WristbandStyle.h"
#include "WristbandWebCall.h"
#include "web/TorvaneWebRecords.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
class Device;
class TorvaneAccessTokens;
class TorvaneWebManager;
class WristbandProfileSync;

/**
    Rebuilds the band's desktop data block after the band reported it invalid or lost its
    identity: the clock back to automatic and, when the band still holds its web tokens,
    its DIN and UDI found again among the member's registered devices by the serial number.

    A band whose identity is found again keeps its set-up (imprint state 100), so its
    uploads go on; the imprint state is lowered only when nothing could be recovered, so
    that the set-up can run again. Message thread only; 4 while it waits, 0 when done.
*/
class WristbandDesktopData
{
public:
    WristbandDesktopData (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, WristbandProfileSync& profile,
                          const WristbandStyle& style);

    int rebuildDesktopDataProtoThread();

    /** Whether the last rebuild found the band among the member's devices. */
    bool wasIdentityRecovered() const noexcept { return m_found; }

    /** How many entries a profile's device list holds: an array's length, an object's
        member count, otherwise none. */
    static Json::ArrayIndex countDevices (const Json::Value& deviceList);

    enum WaitPoint
    {
        waitProfile = 110,
        waitDeviceInfo = 120
    };

private:
    /** The imprint state of a band whose identity could not be recovered. */
    unsigned int unrecoveredImprintState() const;
    const Json::Value& entry (Json::ArrayIndex index) const;

    Device& m_band;
    TorvaneWebManager& m_webManager;
    TorvaneAccessTokens& m_tokens;
    WristbandProfileSync& m_profile;
    const WristbandStyle& m_style;
    WristbandWebCall m_infoCall;

    int m_state = 0;
    WebProfile m_profileRecord;
    WebDeviceInfo m_info;
    Json::ArrayIndex m_index = 0;
    bool m_ok = false, m_found = false;

    JUCE_DECLARE_NON_COPYABLE (WristbandDesktopData)
};
} // namespace Linkora
