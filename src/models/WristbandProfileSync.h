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
class WristbandGoals;

/**
    Brings the band's copy of the member's profile up to date from the member web service:
    names, gender, height, weight, date of birth (and, second generation, the PIN), the
    display units, the display orientation, the daily goals and the band's name.

    Weight, height and dates pass through unconverted; the metric flags only tell the band
    how to show them. Message thread only; every routine answers 4 while it waits and 0
    when done, and goes back to idle when an exception leaves it.
*/
class WristbandProfileSync
{
public:
    WristbandProfileSync (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, WristbandGoals& goals,
                          const WristbandStyle& style);

    /** The band's profile sync. `failed` is the caller's: read on entry (true ends at once)
        and set by the goal and display-unit steps. Throws WebException (200, 6, 1) when the
        profile and (200, 12, 1) when the goal list cannot be fetched. */
    int syncProfileProtoThread (bool& failed);
    /** Fetches the profile into `profile` and writes it to the band; `ok` tells the result.
        `allowRecover` goes to the token refresh. */
    int getProfileProtoThread (WebProfile& profile, bool& ok, bool allowRecover);
    /** Fetches the display units; `failed` is cleared at the start and set on failure. */
    int getCPCProfileProtoThread (bool& failed);
    /** Fetches the display preferences and writes the orientation. */
    int getDevicePreferencesProtoThread (bool& ok);

    /** "device.firstName" of the second band: the name in upper case, or "" when it is
        longer than 23 characters or holds anything but A to Z, space and hyphen. */
    static juce::String bandFirstName (const juce::String& firstName);

    enum WaitPoint
    {
        waitProfile = 110,
        waitGoals = 120,
        waitDeviceInfo = 130,
        waitDefaultName = 160,
        waitCpc = 170,
        waitGetProfile = 210,
        waitGetCpc = 310,
        waitGetPreferences = 410
    };

private:
    const char* syncName() const;

    Device& m_band;
    TorvaneWebManager& m_webManager;
    WristbandGoals& m_goals;
    const WristbandStyle& m_style;
    WristbandWebCall m_profileCall, m_infoCall, m_preferencesCall;

    int m_syncState = 0, m_profileState = 0, m_cpcState = 0, m_preferencesState = 0;
    WebProfile m_syncProfile;
    WebDeviceInfo m_deviceInfo;
    CpcProfile m_cpc;
    DevicePreferences m_preferences;
    juce::String m_bandName;
    bool m_syncOk = false, m_infoOk = false, m_cpcOk = false;

    JUCE_DECLARE_NON_COPYABLE (WristbandProfileSync)
};
} // namespace Linkora
