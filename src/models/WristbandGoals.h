#pragma once

#include "WristbandStyle.h"
#include "WristbandWebCall.h"
#include "devices/TorvaneDevice.h"
#include "web/TorvaneWebRecords.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
class Device;
class TorvaneAccessTokens;
class TorvaneWebManager;

/**
    The member's daily Kinex goals (today's and tomorrow's) and the band's name, between the
    member web service and the band: the goal listing of the band's local today and
    tomorrow, the copy of the listed goals to the band, and the push of goals and a band
    name that the user changed in the program (the pending-change bits 1, 2 and 8).

    Message thread only; every routine answers 4 while it waits and 0 when done, and goes
    back to idle when an exception leaves it.
*/
class WristbandGoals
{
public:
    WristbandGoals (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, const WristbandStyle& style);

    /** Pending-change bits: today's goal, tomorrow's goal, the band name. */
    static constexpr juce::uint32 currentGoalBit = 0x1, futureGoalBit = 0x2, bandNameBit = 0x8;

    static constexpr juce::int64 dayMs = 86400000;
    /** The service's refusal of a goal below the day's count so far. */
    static constexpr int goalBelowProgressErrorCode = 1055491;
    static constexpr const char* challengeType = "DAILY KINEX GOAL";
    /** Longest band name sent: the longest name made from a first name and a product. */
    static constexpr int maxBandNameLength = 40;

    //==============================================================================
    // The date arithmetic, on the band's clock (its UTC seconds and its zone).

    /** The listed range: the band's local midnight today, counted as if local time were
        UTC, and two days on. */
    static DailyGoalRange listRange (const DeviceClock& clock);
    /** The service's date of a goal day: the real instant of the first millisecond of the
        band's local day `dayStartAsUtc` (a local midnight counted as if it were UTC). */
    static juce::int64 goalDate (const DeviceClock& clock, juce::int64 dayStartAsUtc);
    /** "-05:00" for five hours west, "01:00" for one hour east (never a plus sign). */
    static juce::String timeZoneText (int secondsWest);
    /** "01:00" for an hour of daylight saving. */
    static juce::String daylightText (int dstOffset);
    /** A band name the service and the band can take: not empty, at most
        maxBandNameLength characters, printable, no control characters. */
    static bool isAcceptableBandName (const juce::String& name);

    //==============================================================================
    /** Lists the goals of the band's local today and tomorrow into `goals`. */
    int listDailyGoalsProtoThread (bool& ok, DailyGoals& goals);
    /** Lists the goals and writes them to the band; `failed` tells whether that worked. */
    int getDailyGoalsProtoThread (bool& failed);
    /** Creates today's or tomorrow's goal on the web from the staged goal. */
    int createDailyGoalProtoThread (bool isToday);
    /** Updates the listed goal of `slot` (its target value set by the caller). */
    int updateDailyGoalProtoThread (const DailyGoalSlot& slot);
    /** Stores the band name on the web. */
    int setBandNameProtoThread (const juce::String& name, bool& ok);
    /** Pushes what the mask marks and clears each bit whose push succeeded; other bits are
        never touched. */
    int setUserInfoProtoThread (juce::uint32& changeMask);

    /** Outcome of the last create or update. */
    bool lastGoalPushSucceeded() const noexcept { return m_success; }

    enum WaitPoint
    {
        waitListing = 110,
        waitGetListing = 210,
        waitCreating = 310,
        waitUpdating = 410,
        waitSettingName = 510,
        waitPushListing = 610,
        waitPushToday = 620,
        waitPushTomorrow = 640,
        waitPushBandName = 660,
        waitPushUpdate = 710,
        waitPushCreate = 720
    };

private:
    /** Pushes today's or tomorrow's staged goal (update or create) and clears its bit. */
    int pushGoalProtoThread (bool today, juce::uint32& changeMask);
    /** The update's web call; a refused goal below the day's count carries that count. */
    int runUpdate (const DailyGoalSlot& slot);
    /** Ends a web call: `ok` only for a "success" answer, logged either way. */
    static void settle (bool& ok, const WebCallOutcome& outcome, const char* resultLine, const char* failureLine);
    DailyGoalChange makeChange (const DeviceClock& clock) const;
    const char* name (const char* firstGeneration, const char* secondGeneration) const;

    Device& m_band;
    TorvaneWebManager& m_webManager;
    const WristbandStyle& m_style;
    WristbandWebCall m_call;

    int m_listState = 0, m_getState = 0, m_createState = 0, m_updateState = 0, m_nameState = 0, m_pushState = 0, m_goalPushState = 0;
    bool m_success = false, m_getOk = false;
    DailyGoals m_getGoals, m_pushGoals;
    DailyGoalRange m_range;
    DailyGoalChange m_change;
    WebCallOutcome m_answer;
    WebDeviceInfo m_nameRecord;
    juce::String m_pushName;

    JUCE_DECLARE_NON_COPYABLE (WristbandGoals)
};
} // namespace Linkora
