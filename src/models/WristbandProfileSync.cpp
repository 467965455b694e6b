/*
 * Copies the member's web profile, daily goals, band name and display units to the band. The sync
 * routine runs those steps in that order and refreshes the user interface last. Each routine keeps
 * its place in its own state member, and what has to outlive a wait sits in members or in the
 * caller's objects, not in locals. The source of the first name depends on the style: a
 * second-generation band gets it from the display-unit answer, not from the profile. The
 * preferences routine stands apart from the sync.
 */
#include "WristbandProfileSync.h"

#include "TorvaneAccessTokens.h"
#include "WristbandGoals.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "devices/TorvaneDevice.h"
#include "web/TorvaneWebManager.h"

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandProfileSync";

namespace
{
    constexpr int profileServiceId = 6, goalListServiceId = 12;
    // Inclusive limit: 23 characters still pass, 24 give an empty name.
    constexpr int longestBandFirstName = 23;
} // namespace

// Band, web manager, goals and style are held by reference and must outlive this object. The
// display-unit request has no call object here; it goes straight to the web manager.
WristbandProfileSync::WristbandProfileSync (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens,
                                            WristbandGoals& goals, const WristbandStyle& style)
    : m_band (band), m_webManager (webManager), m_goals (goals), m_style (style), m_profileCall (tokens), m_infoCall (tokens),
      m_preferencesCall (tokens)
{
}

const char* WristbandProfileSync::syncName() const
{
    return m_style.secondGeneration ? "Linkora::Ostrel::syncProfileProtoThread" : "Linkora::Torvane::syncProfileProtoThread";
}

// The letters are checked after the change to upper case, so lower-case input is fine: "Mary-Ann"
// gives "MARY-ANN", while "Zoë" or "O'Neil" gives "". An unfit name is dropped whole, never
// shortened.
juce::String WristbandProfileSync::bandFirstName (const juce::String& firstName)
{
    const auto upper = firstName.toUpperCase();
    if (upper.length() > longestBandFirstName || ! upper.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ -"))
        return {};
    return upper;
}

//==============================================================================
int WristbandProfileSync::syncProfileProtoThread (bool& failed)
{
    LK_ROUTINE_BEGIN (m_syncState);
    // A skipped sync leaves `failed` as the caller had it, so it does not count as an error.
    if (TorvaneDevice (&m_band).isImprintIncomplete() || m_band.getAttributeAsBoolean (Keys::inBootBlock, false))
    {
        LK_LOG (4, "%s: skipping profile sync because either the device is in bootblock, or the user has no profile yet\n", syncName());
        LK_ROUTINE_EXIT (m_syncState);
    }
    if (failed)
        LK_ROUTINE_EXIT (m_syncState);

    LK_LOG (4, "%s: getting profile from website\n", syncName());
    m_syncOk = false;
    LK_ROUTINE_CALL (m_syncState, waitProfile, getProfileProtoThread (m_syncProfile, m_syncOk, true));
    // Without a profile the sync stops before goals, name and units are touched. The exception is
    // thrown as a pointer, so a handler has to catch WebException*.
    if (! m_syncOk)
    {
        LK_LOG (1, "%s: Unable to get profile.\n", syncName());
        throw new WebException { 200, profileServiceId, 1 };
    }

    // Has to stand before the goal and device requests, and after the profile fetch, whose
    // recovery may refresh the tokens.
    TorvaneAccessTokens::copyIdentityToRequests (m_band, m_webManager);
    LK_ROUTINE_CALL (m_syncState, waitGoals, m_goals.getDailyGoalsProtoThread (failed));
    LK_LOG (4, "%s: setting daily goals from DPX %s\n", syncName(), failed ? "failed" : "succeeded");
    // `failed` is still true when this throws. A caller that reuses the flag must clear it first,
    // or the entry check ends the next sync at once.
    if (failed)
    {
        LK_LOG (1, "%s: Unable to get Daily Goal List.\n", syncName());
        throw new WebException { 200, goalListServiceId, 1 };
    }

    LK_LOG (3, "Requesting device info from web\n");
    // A fresh record each time: a flag left from an earlier answer must not decide the name.
    m_deviceInfo = {};
    m_infoOk = true;
    LK_ROUTINE_CALL (m_syncState, waitDeviceInfo,
                     m_infoCall.run ([this] { return m_webManager.getDeviceInfoProtoThread (m_deviceInfo, m_infoOk); },
                                     [this] { m_deviceInfo = {}; }, m_deviceInfo, m_infoOk,
                                     "syncProfileProtoThread: retrying getDeviceInfoProtoThread\n"));
    // Only a name the service positively does not hold is replaced by the default: after a
    // failed read the member's own name may well be there.
    if (WristbandWebCall::isSuccess (m_infoOk, m_deviceInfo))
    {
        if (m_deviceInfo.hasDeviceString)
            TorvaneDevice (&m_band).setBandName (m_deviceInfo.deviceString);
        else
        {
            // The default goes to the web first and to the band only if the service took it, so
            // the two do not drift apart. A refusal is not reported through `failed`; the band
            // then keeps its present name.
            m_bandName = m_style.defaultBandName;
            LK_ROUTINE_CALL (m_syncState, waitDefaultName, m_goals.setBandNameProtoThread (m_bandName, m_infoOk));
            if (m_infoOk)
                TorvaneDevice (&m_band).setBandName (m_bandName);
        }
    }
    else
        LK_LOG (3, "%s: band name left as it is: the service's could not be read\n", syncName());

    // Only a first-generation band stops here when detached. For the second generation the units
    // and first name are still fetched, and the sync ends just before the user interface refresh.
    if (! m_style.secondGeneration && m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    // Unlike the profile and goal steps, a failure here does not throw: the refresh still runs and
    // the caller learns of it from `failed`.
    LK_ROUTINE_CALL (m_syncState, waitCpc, getCPCProfileProtoThread (failed));
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    LK_LOG (4, "%s: updating profile to UI tabs\n", syncName());
    getUserInterface().refreshCurrentBody();
    LK_ROUTINE_END (m_syncState);
}

//==============================================================================
int WristbandProfileSync::getProfileProtoThread (WebProfile& profile, bool& ok, bool allowRecover)
{
    // `profile` and `ok` are used again after the wait, so every resuming call must pass the same
    // objects; the sync passes members for that reason.
    LK_ROUTINE_BEGIN (m_profileState);
    // A failed fetch leaves display height and height equal.
    m_band.setAttributeFromReal (Keys::displayHeight, m_band.getAttributeAsReal (Keys::height, 0.0));
    m_webManager.setRequestVariable ("access-token", m_band.getAttributeAsString (Keys::accessToken, {}));
    profile = {};
    ok = false;
    LK_ROUTINE_CALL (m_profileState, waitGetProfile,
                     m_profileCall.run ([&] { return m_webManager.getProfileProtoThread (profile, ok); }, [&profile] { profile = {}; },
                                        profile, ok, "Retrying Get Profile\n", allowRecover));
    // The record is judged together with `ok`, so an answered request can still be a failure. The
    // band then keeps its earlier names, weight and height, and `ok` is forced to false so that
    // callers need to look at nothing else.
    if (! WristbandWebCall::isSuccess (ok, profile))
    {
        ok = false;
        LK_ROUTINE_EXIT (m_profileState);
    }
    LK_LOG (4, "Get Profile Response -  First Name = %s\n", profile.firstName.toRawUTF8());
    LK_LOG (4, "Get Profile Response -       Email = %s\n", profile.email.toRawUTF8());
    LK_LOG (4, "Get Profile Response - Screen Name = %s\n", profile.screenName.toRawUTF8());
    LK_LOG (4, "Get Profile Response -      Weight = %f\n", profile.weight);
    LK_LOG (4, "Get Profile Response -      Height = %f\n", profile.height);
    LK_LOG (4, "Get Profile Response -         DOB = %lld\n", (long long) profile.dateOfBirth);
    if (m_style.secondGeneration)
        LK_LOG (4, "Get Profile response -         PIN = %s\n", profile.pin.toRawUTF8());
    if (! m_style.secondGeneration)
        m_band.setAttributeFromString (Keys::firstName, profile.firstName);
    m_band.setAttributeFromString (Keys::userName, profile.email);
    m_band.setAttributeFromString (Keys::screenName, profile.screenName);
    m_band.setAttributeFromString (Keys::gender, profile.gender.isEmpty() ? juce::String ("U") : profile.gender);
    m_band.setAttributeFromReal (Keys::weight, profile.weight);
    m_band.setAttributeFromReal (Keys::height, profile.height);
    m_band.setAttributeFromReal (Keys::displayHeight, profile.height);
    // juce::Time counts milliseconds from the start of 1970 UTC, so a value of 86400000 means 2
    // January 1970.
    TorvaneDevice (&m_band).setDateOfBirth (juce::Time (profile.dateOfBirth));
    if (auto* plugin = m_band.getPluginDevice())
        plugin->setAttributeFromS64Integer (Keys::profileUpdateDate, profile.updateDate, VornAccess_All);
    // An empty PIN is stored as a marker text, so the attribute is not left blank.
    if (m_style.secondGeneration)
        m_band.setAttributeFromString (Keys::pin, profile.pin.isEmpty() ? juce::String ("no-pin-yet") : profile.pin);
    ok = true;
    LK_ROUTINE_END (m_profileState);
}

// Clears `failed` whatever it held before, so afterwards the flag speaks for this step alone. On
// failure the unit flags and names on the band stay as they were.
int WristbandProfileSync::getCPCProfileProtoThread (bool& failed)
{
    LK_ROUTINE_BEGIN (m_cpcState);
    m_cpcOk = true;
    failed = false;
    m_cpc = {};
    LK_ROUTINE_CALL (m_cpcState, waitGetCpc, m_webManager.getCPCProfileProtoThread (m_cpc, m_cpcOk));
    if (! WristbandWebCall::isSuccess (m_cpcOk, m_cpc))
    {
        LK_LOG (4, "getCPCProfileProtoThread: failed errorCode=%s, errorMessage='%s'\n", m_cpc.error.toRawUTF8(),
                m_cpc.errorDescription.toRawUTF8());
        failed = true;
        LK_ROUTINE_EXIT (m_cpcState);
    }
    LK_LOG (4, "getCPCProfileProtoThread: setting useMetricHeight=%s\n", m_cpc.heightMetric ? "true" : "false");
    m_band.setAttributeFromBoolean (Keys::heightMetric, m_cpc.heightMetric);
    LK_LOG (4, "getCPCProfileProtoThread: setting useMetricWeight=%s\n", m_cpc.weightMetric ? "true" : "false");
    m_band.setAttributeFromBoolean (Keys::weightMetric, m_cpc.weightMetric);
    if (m_style.secondGeneration)
    {
        // The band's form and the full name are kept apart: "Zoë" leaves the first attribute
        // empty, which also replaces an older name there, and the second as "Zoë".
        m_band.setAttributeFromString (Keys::deviceFirstName, bandFirstName (m_cpc.firstName));
        m_band.setAttributeFromString (Keys::firstName, m_cpc.firstName);
    }
    LK_ROUTINE_END (m_cpcState);
}

// Only the orientation reaches the band; the steps, calories and kinex flags are just logged. A
// failed fetch leaves the orientation alone.
int WristbandProfileSync::getDevicePreferencesProtoThread (bool& ok)
{
    LK_ROUTINE_BEGIN (m_preferencesState);
    m_preferences = {};
    ok = false;
    LK_ROUTINE_CALL (m_preferencesState, waitGetPreferences,
                     m_preferencesCall.run ([&] { return m_webManager.getDevicePreferencesProtoThread (m_preferences, ok); },
                                            [this] { m_preferences = {}; }, m_preferences, ok, "Retrying Get Device Preferences Request\n"));
    if (! WristbandWebCall::isSuccess (ok, m_preferences))
    {
        LK_LOG (1, "Unable to get device preferences\n");
        ok = false;
        LK_ROUTINE_EXIT (m_preferencesState);
    }
    LK_LOG (4, "Get Device Preferences Response -               steps = %d\n", (int) m_preferences.showSteps);
    LK_LOG (4, "Get Device Preferences Response -            calories = %d\n", (int) m_preferences.showCalories);
    LK_LOG (4, "Get Device Preferences Response -                kinex = %d\n", (int) m_preferences.showKinex);
    LK_LOG (4, "Get Device Preferences Response - is left orientation = %d\n", (int) m_preferences.isLeftOrientation);
    // Left is stored as 0, anything else as 1.
    m_band.setAttributeFromUInteger (Keys::displayOrientation, m_preferences.isLeftOrientation ? 0u : 1u);
    ok = true;
    LK_ROUTINE_END (m_preferencesState);
}
} // namespace Linkora
