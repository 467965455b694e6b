/*
 * Converts between a start and end hour and a bit mask, stepping round the day modulo 24 so that
 * spans can cross midnight.
 */
#include "ReminderHours.h"

namespace Linkora
{
namespace
{
constexpr int hoursPerDay = 24;

// Adding 24 first lets hour -1 read as 23.
bool isSet (juce::uint32 mask, int hour) { return (mask >> ((hour + hoursPerDay) % hoursPerDay) & 1u) != 0; }
} // namespace

juce::uint32 ReminderHours::maskOf (int start, int end)
{
    start = juce::jlimit (0, hoursPerDay - 1, start);
    end = juce::jlimit (0, hoursPerDay - 1, end);
    if (start == end)
        return allDay;
    juce::uint32 mask = 0;
    for (int hour = start; hour != end; hour = (hour + 1) % hoursPerDay)
        mask |= 1u << hour;
    return mask;
}

std::pair<int, int> ReminderHours::hoursOf (juce::uint32 mask)
{
    mask &= allDay;
    if (mask == 0 || mask == allDay)
        return { 0, 0 };
    int start = 0;
    // Ends because a mask neither empty nor full has a set hour after a clear one.
    while (! (isSet (mask, start) && ! isSet (mask, start - 1)))
        ++start;
    int end = start;
    while (isSet (mask, end))
        end = (end + 1) % hoursPerDay;
    return { start, end };
}
} // namespace Linkora
