/*
 * Carries daily goals and the band name between the band and the web service. One direction lists
 * the service's goals and writes them to the band; the other pushes the band's staged values,
 * clears the bit of each change that succeeded and then stores the value as the band's current
 * one. A goal push needs the listing first, because it decides between updating an existing goal
 * and creating one. The routines nest, each with its own state, but they share the web call, the
 * change record, the answer and the success flag, so two pushes must not overlap.
 */
#include "WristbandGoals.h"

#include "TorvaneAccessTokens.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "web/TorvaneWebManager.h"

#include <cmath>
#include <cstdlib>

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandGoals";

namespace
{
    /** A target value as the band keeps it: truncated toward zero, the low 32 bits. */
    unsigned int goalOf (double target) { return (unsigned int) (juce::uint64) (juce::int64) std::trunc (target); }

    // Each part loses its sign separately, so the caller supplies the sign: -19800 seconds gives
    // -5 and -30, printed as 05:30. Left-over seconds are dropped.
    juce::String hoursAndMinutes (const char* sign, int seconds)
    {
        return juce::String::formatted ("%s%02d:%02d", sign, std::abs (seconds / 3600), std::abs ((seconds / 60) % 60));
    }
} // namespace

WristbandGoals::WristbandGoals (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, const WristbandStyle& style)
    : m_band (band), m_webManager (webManager), m_style (style), m_call (tokens)
{
}

const char* WristbandGoals::name (const char* firstGeneration, const char* secondGeneration) const
{
    return m_style.secondGeneration ? secondGeneration : firstGeneration;
}

//==============================================================================
DailyGoalRange WristbandGoals::listRange (const DeviceClock& clock)
{
    // The band's local time, wrapping as the band's own 32-bit arithmetic does.
    const auto local = (juce::uint32) (clock.seconds - (juce::uint32) clock.gmtOffset + (juce::uint32) clock.dstOffset);
    // Widened before multiplying, since present-day seconds times 1000 do not fit into 32 bits.
    const auto localMs = (juce::int64) local * 1000;
    DailyGoalRange range;
    // With 1700000000 seconds, 18000 west and no daylight saving, local time is 1699982000, which
    // is 17:13:20. The start drops those 62000 seconds and becomes 1699920000000; the end lies two
    // days later, so the range covers today and tomorrow.
    range.start = localMs - localMs % dayMs;
    range.end = range.start + 2 * dayMs;
    return range;
}

// For a day start of 1699920000000 and 18000 seconds west the result is 1699938000001, just after
// 05:00 UTC. Daylight saving of 3600 would make it an hour earlier.
juce::int64 WristbandGoals::goalDate (const DeviceClock& clock, juce::int64 dayStartAsUtc)
{
    // Local time is UTC less the seconds west plus daylight saving, so the real instant of
    // a local midnight lies that far the other way. One millisecond in, so that the date
    // falls inside the day and not on its border.
    return dayStartAsUtc + ((juce::int64) clock.gmtOffset - clock.dstOffset) * 1000 + 1;
}

// The sign is turned round, because the band counts seconds west: 18000 gives -05:00, while -19800
// gives 05:30 without a plus.
juce::String WristbandGoals::timeZoneText (int secondsWest)
{
    return hoursAndMinutes (secondsWest > 0 ? "-" : "", secondsWest);
}

juce::String WristbandGoals::daylightText (int dstOffset)
{
    return hoursAndMinutes ("", dstOffset);
}

// The length limit applies to the name as given, with its outer spaces, although a name of spaces
// alone is refused as empty.
bool WristbandGoals::isAcceptableBandName (const juce::String& name)
{
    if (name.trim().isEmpty() || name.length() > maxBandNameLength)
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Refuses control characters, the Unicode line and paragraph separators, and U+FFFD, which
        // decoders put in place of malformed text.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029 || c == 0xfffd)
            return false;
    }
    return true;
}

// On entry ok is the call's own flag; on return it also takes the service's answer into account,
// and callers decide by it. resultLine is used as a format and must hold exactly one %s.
void WristbandGoals::settle (bool& ok, const WebCallOutcome& outcome, const char* resultLine, const char* failureLine)
{
    ok = WristbandWebCall::isSuccess (ok, outcome);
    if (ok)
        LK_LOG (3, resultLine, outcome.result.toRawUTF8());
    else
        LK_LOG (1, "%s", failureLine);
}

// Fills only what creating and updating have in common; the date, the target and, for an update,
// the challenge id are left to the caller.
DailyGoalChange WristbandGoals::makeChange (const DeviceClock& clock) const
{
    DailyGoalChange change;
    change.challengeType = challengeType;
    change.tzOffset = timeZoneText (clock.gmtOffset);
    change.dstOffset = daylightText (clock.dstOffset);
    return change;
}

//==============================================================================
int WristbandGoals::listDailyGoalsProtoThread (bool& ok, DailyGoals& goals)
{
    // The caller repeats the call with the same arguments until the routine is done, so goals and
    // ok must refer to storage that outlives the waits. Both callers below pass members.
    LK_ROUTINE_BEGIN (m_listState);
    {
        const auto clock = TorvaneDevice (&m_band).getClock();
        LK_LOG (4, "listDailyGoalsProtoThread: timestamp => ts.time=%u, ts.secondsWest=%d, ts.dstOffset=%d\n", clock.seconds,
                clock.gmtOffset, clock.dstOffset);
        m_range = listRange (clock);
        LK_LOG (4, "listDailyGoalsProtoThread: req.startTime=%lld, req.endTime=%lld\n", (long long) m_range.start,
                (long long) m_range.end);
    }
    goals = {};
    ok = false;
    LK_ROUTINE_CALL (m_listState, waitListing,
                     m_call.run ([&] { return m_webManager.listDailyGoalsProtoThread (m_range, goals, ok); }, [&goals] { goals = {}; },
                                 goals, ok, "Retrying listDailyGoalsProtoThread\n"));
    settle (ok, goals, "listDailyGoalsProtoThread: result = %s\n", "Error Listing Daily Goals\n");
    LK_ROUTINE_END (m_listState);
}

int WristbandGoals::getDailyGoalsProtoThread (bool& failed)
{
    LK_ROUTINE_BEGIN (m_getState);
    LK_ROUTINE_CALL (m_getState, waitGetListing, listDailyGoalsProtoThread (m_getOk, m_getGoals));
    // A listing marked unexpected counts as a failure even if the request succeeded, and the
    // band's goals then stay as they are.
    if (! m_getOk || m_getGoals.unexpected)
    {
        LK_LOG (4, "%s\n", name ("getDailyGoalsProtoThread: listDailyGoalsProtoThread returns failure",
                                 "getDailyGoalsProtoThread: listDailyGoalsProtoThread failed"));
        failed = true;
        LK_ROUTINE_EXIT (m_getState);
    }
    LK_LOG (4, "%s current=%5.0lf, tomorrow=%5.0lf\n",
            name ("getDailyGoalsProtoThread: listDailyGoalsProtoThread returns dailyGoals", "getDailyGoalsProtoThread: returns dailyGoals"),
            m_getGoals.today.targetValue, m_getGoals.tomorrow.targetValue);
    {
        TorvaneDevice wrapper (&m_band);
        // The second band takes today's goal from its own count; only tomorrow's is written.
        if (m_getGoals.today.present && ! m_style.secondGeneration)
            wrapper.setCurrentDailyGoal (goalOf (m_getGoals.today.targetValue));
        // A day the service has no goal for leaves the band's value alone instead of writing 0.
        // Fractions are cut off: 7500.9 becomes 7500.
        if (m_getGoals.tomorrow.present)
            wrapper.setFutureDailyGoal (goalOf (m_getGoals.tomorrow.targetValue));
    }
    failed = false;
    LK_ROUTINE_END (m_getState);
}

int WristbandGoals::createDailyGoalProtoThread (bool isToday)
{
    LK_ROUTINE_BEGIN (m_createState);
    LK_LOG (3, "Creating Daily Goal: %s\n", isToday ? "today" : "tomorrow");
    {
        TorvaneDevice wrapper (&m_band);
        const auto clock = wrapper.getClock();
        m_change = makeChange (clock);
        // The zone texts and the date come from the same clock reading, so they agree with each
        // other. Tomorrow is the start of today plus one day, moved to the real instant by
        // goalDate.
        m_change.dailyGoalDate = goalDate (clock, listRange (clock).start + (isToday ? 0 : dayMs));
        m_change.targetValue = (double) (isToday ? wrapper.getStagedGoal() : wrapper.getStagedFutureGoal());
    }
    m_answer = {};
    m_success = false;
    LK_ROUTINE_CALL (m_createState, waitCreating,
                     m_call.run ([this] { return m_webManager.createDailyGoalProtoThread (m_change, m_answer, m_success); },
                                 [this] { m_answer = {}; }, m_answer, m_success, "Retrying createDailyGoalProtoThread\n"));
    settle (m_success, m_answer, "result = %s\n", "Error Creating Daily Goal\n");
    LK_ROUTINE_END (m_createState);
}

int WristbandGoals::runUpdate (const DailyGoalSlot& slot)
{
    // The routine reaches the web call through this helper at each resume, so a failure in a later
    // step passes the handler too. The exception is changed in place and the same pointer is
    // thrown on, so it must not be deleted here. A progress of 8123.6 is reported as 8123.
    try
    {
        return m_call.run ([this] { return m_webManager.updateDailyGoalProtoThread (m_change, m_answer, m_success); },
                           [this] { m_answer = {}; }, m_answer, m_success, "Retrying updateDailyGoalProtoThread\n");
    }
    catch (WebException* failure)
    {
        // A goal below the day's count so far: the report tells the user that count.
        if (failure != nullptr && failure->serviceErrorCode == goalBelowProgressErrorCode)
            failure->value = (int) std::trunc (slot.progress);
        throw;
    }
}

int WristbandGoals::updateDailyGoalProtoThread (const DailyGoalSlot& slot)
{
    LK_ROUTINE_BEGIN (m_updateState);
    {
        const auto clock = TorvaneDevice (&m_band).getClock();
        m_change = makeChange (clock);
        m_change.challengeId = slot.challengeId;
        // The listed start is a local midnight counted as UTC, as the listing asked for it.
        m_change.dailyGoalDate = goalDate (clock, slot.startTime);
        m_change.targetValue = slot.targetValue;
        // The real time of the change in milliseconds, not shifted to local time as the day starts
        // are.
        m_change.updateDate = (juce::int64) clock.seconds * 1000;
    }
    m_answer = {};
    m_success = false;
    LK_ROUTINE_CALL (m_updateState, waitUpdating, runUpdate (slot));
    settle (m_success, m_answer, "result = %s\n", "Error Updating Daily Goal\n");
    LK_ROUTINE_END (m_updateState);
}

int WristbandGoals::setBandNameProtoThread (const juce::String& bandName, bool& ok)
{
    LK_ROUTINE_BEGIN (m_nameState);
    // Cleared before the name is checked, so a refused name ends as a failure and its change stays
    // pending.
    ok = false;
    if (! isAcceptableBandName (bandName))
    {
        // Never sent: the service would keep a name the band cannot show.
        LK_LOG (1, "setBandNameProtoThread: refusing band name of %d characters\n", bandName.length());
        LK_ROUTINE_EXIT (m_nameState);
    }
    m_nameRecord = {};
    m_nameRecord.deviceType = m_style.deviceType;
    m_nameRecord.deviceString = bandName;
    m_nameRecord.hasDeviceString = true;
    LK_ROUTINE_CALL (m_nameState, waitSettingName, m_webManager.setDeviceInfoProtoThread (m_nameRecord, ok));
    LK_ROUTINE_END (m_nameState);
}

namespace
{
    /** What differs between pushing today's and tomorrow's goal. */
    struct GoalDay
    {
        juce::uint32 bit;
        const char* syncing;
        const char* updating;
        const char* creating;
        const char* cleared;
        const char* failed;
    };

    // pushGoalProtoThread takes row 0 for today and row 1 for tomorrow, so the order matters. The
    // updating and creating texts are formats that take one %u.
    const GoalDay goalDays[] = {
        { WristbandGoals::currentGoalBit, "Syncing current goal to vornnet\n",
          "setUserInfoProtoThread: updating current goal to %u on vornnet\n", "setUserInfoProtoThread: creating current goal %u on vornnet\n",
          "setUserInfoProtoThread: clearing CURRENT DAILY GOAL SYNC FLAG\n",
          "setUserInfoProtoThread: failed to set current daily goal on vornnet\n" },
        { WristbandGoals::futureGoalBit, "Syncing future goal to vornnet\n",
          "setUserInfoProtoThread: updating future goal to %u on vornnet\n", "setUserInfoProtoThread: updating future goal %u on vornnet\n",
          "setUserInfoProtoThread: clearing FUTURE DAILY GOAL SYNC FLAG\n",
          "setUserInfoProtoThread: Unable to set future daily goal on vornnet\n" },
    };

    unsigned int stagedGoalOf (const TorvaneDevice& band, bool today) { return today ? band.getStagedGoal() : band.getStagedFutureGoal(); }
} // namespace

int WristbandGoals::pushGoalProtoThread (bool today, juce::uint32& changeMask)
{
    // Bound ahead of the routine's begin, so both references are set up again at each resume;
    // locals do not last across a wait.
    const auto& day = goalDays[today ? 0 : 1];
    auto& slot = today ? m_pushGoals.today : m_pushGoals.tomorrow;
    LK_ROUTINE_BEGIN (m_goalPushState);
    if (! m_style.secondGeneration)
        LK_LOG (3, "%s", day.syncing);
    if (slot.present)
    {
        // The listed target is replaced by the staged one, and the update then sends the slot with
        // its listed id and start time.
        slot.targetValue = (double) stagedGoalOf (TorvaneDevice (&m_band), today);
        LK_LOG (3, day.updating, goalOf (slot.targetValue));
        LK_ROUTINE_CALL (m_goalPushState, waitPushUpdate, updateDailyGoalProtoThread (slot));
    }
    else
    {
        LK_LOG (3, day.creating, stagedGoalOf (TorvaneDevice (&m_band), today));
        LK_ROUTINE_CALL (m_goalPushState, waitPushCreate, createDailyGoalProtoThread (today));
    }
    // Both branches leave their result in m_success. On failure the bit stays set and the band's
    // current value is not touched, so the change can be pushed again.
    if (m_success)
    {
        LK_LOG (4, "%s", day.cleared);
        changeMask &= ~day.bit;
        TorvaneDevice wrapper (&m_band);
        const auto goal = stagedGoalOf (wrapper, today);
        if (today)
            wrapper.setCurrentDailyGoal (goal);
        else
            wrapper.setFutureDailyGoal (goal);
    }
    else
        LK_LOG (1, "%s", day.failed);
    LK_ROUTINE_END (m_goalPushState);
}

int WristbandGoals::setUserInfoProtoThread (juce::uint32& changeMask)
{
    LK_ROUTINE_BEGIN (m_pushState);
    // Only goals need the listing; a change of the band name alone goes straight to its own step.
    if ((changeMask & (currentGoalBit | futureGoalBit)) != 0)
    {
        LK_ROUTINE_CALL (m_pushState, waitPushListing, listDailyGoalsProtoThread (m_success, m_pushGoals));
        if (! m_success || m_pushGoals.unexpected)
        {
            LK_LOG (4, "%s\n", name ("setUserInfoProtoThread: listDailyGoalsProtoThread returns failure",
                                     "setUserInfoProtoThread: listDailyGoalsProtoThread failed"));
            // Without a listing it is unknown whether to update or create, so the goal bits stay
            // pending; the band name does not depend on it and is still pushed.
            goto bandName;
        }
        LK_LOG (4, "setUserInfoProtoThread: listDailyGoalsProtoThread returns dailyGoals current=%5.0lf, tomorrow=%5.0lf\n",
                m_pushGoals.today.targetValue, m_pushGoals.tomorrow.targetValue);

        if ((changeMask & currentGoalBit) != 0)
            LK_ROUTINE_CALL (m_pushState, waitPushToday, pushGoalProtoThread (true, changeMask));
        if ((changeMask & futureGoalBit) != 0)
            LK_ROUTINE_CALL (m_pushState, waitPushTomorrow, pushGoalProtoThread (false, changeMask));
    }

bandName:
    if ((changeMask & bandNameBit) != 0)
    {
        LK_LOG (3, "Syncing band name to vornnet\n");
        // Kept in a member so that the name stored on the band after the wait is the very one that
        // was sent.
        m_pushName = TorvaneDevice (&m_band).getStagedBandName();
        LK_ROUTINE_CALL (m_pushState, waitPushBandName, setBandNameProtoThread (m_pushName, m_success));
        if (m_success)
        {
            changeMask &= ~bandNameBit;
            LK_LOG (4, "Successful Response from setBandNameProtoThread(), flags = %d\n", (int) changeMask);
            TorvaneDevice (&m_band).setBandName (m_pushName);
        }
        else
            LK_LOG (1, "setUserInfoProtoThread: unable to sync band name to vornnet.\n");
    }
    LK_ROUTINE_END (m_pushState);
}
} // namespace Linkora
