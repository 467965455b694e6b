#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace Linkora
{
/**
    The move-reminder hours as the second band keeps them, a 24-bit mask (bit h set: the
    reminders sound in the hour that starts at h o'clock), and as the tab shows them, a span
    from a start hour to an end hour. The end is the hour the reminders stop, so 9 to 17 is
    hours 9 to 16, and 22 to 6 runs over midnight. A span from an hour round to the same hour
    is the whole day: that way every span the band can hold, the whole day included, reads
    into the selectors and back out to the same mask.
*/
class ReminderHours
{
public:
    static constexpr juce::uint32 allDay = 0xffffff;

    /** The mask of the span from `start` to `end` (0..23). */
    static juce::uint32 maskOf (int start, int end);
    /** The span of a mask: its first run of hours, counted from midnight (a run over midnight
        is one run). A mask of no hours, which no span gives, shows as 0 to 0. */
    static std::pair<int, int> hoursOf (juce::uint32 mask);
};
} // namespace Linkora
