#include "ManualClockEntry.h"

#include "core/TimeHelpers.h"

#include <cstdlib>

namespace Linkora
{
namespace
{
constexpr juce::int64 hour = 3600;
constexpr juce::int64 day = 24 * hour;

/** Seconds since 1970 of calendar fields read as UTC (days from the civil calendar, so that
    no zone of the computer running us takes part). */
juce::int64 secondsOfFields (const std::tm& fields)
{
    const juce::int64 year = fields.tm_year + 1900 - (fields.tm_mon + 1 <= 2 ? 1 : 0);
    const juce::int64 era = (year >= 0 ? year : year - 399) / 400;
    const juce::int64 yearOfEra = year - era * 400;
    const juce::int64 month = fields.tm_mon + 1;
    const juce::int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + fields.tm_mday - 1;
    const juce::int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const juce::int64 days = era * 146097 + dayOfEra - 719468;
    return days * day + fields.tm_hour * hour + fields.tm_min * 60 + fields.tm_sec;
}
} // namespace

juce::int64 ManualClockEntry::localSeconds (const DeviceClock& clock)
{
    return (juce::int64) clock.seconds - clock.gmtOffset + clock.dstOffset;
}

std::optional<DeviceClock> ManualClockEntry::apply (const DeviceClock& current, const std::tm& entered)
{
    const juce::int64 enteredLocal = secondsOfFields (entered);
    const juce::int64 currentLocal = localSeconds (current);
    const auto currentFields = gmTime ((std::time_t) currentLocal);
    const int currentHour = currentFields ? currentFields->tm_hour : entered.tm_hour;

    // The hour of day moved by the user becomes a zone shift; of the shifts that give that
    // hour (a day apart), take the smallest that leaves the zone a real one.
    const juce::int64 hourShift = (juce::int64) (currentHour - entered.tm_hour) * hour;
    const juce::int64 standardOffset = (juce::int64) current.gmtOffset - current.dstOffset;
    juce::int64 best = 0;
    bool found = false;
    for (const juce::int64 shift : { hourShift, hourShift - day, hourShift + day })
    {
        const juce::int64 zone = standardOffset + shift;
        if (zone < eastmostOffset || zone > westmostOffset)
            continue;
        if (! found || std::llabs (shift) < std::llabs (best))
            best = shift;
        found = true;
    }
    if (! found)
        best = hourShift;

    DeviceClock result = current;
    result.gmtOffset = (int) (current.gmtOffset + best);
    const juce::int64 utc = enteredLocal + result.gmtOffset - result.dstOffset;
    if (utc < 0 || utc > (juce::int64) 0xffffffffu)
        return std::nullopt;
    result.seconds = (juce::uint32) utc;
    return result;
}
} // namespace Linkora
