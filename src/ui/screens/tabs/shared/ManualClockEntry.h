#pragma once

#include "devices/TorvaneDevice.h"

#include <ctime>
#include <optional>

namespace Linkora
{
/**
    The device clock after the user set its date and time by hand, given what the device's
    clock says now. The device keeps its own zone: local time = UTC - gmtOffset + dstOffset.
    A change of the hour of day is taken as the device being in another zone, so it moves the
    zone offset and leaves the UTC clock (on which workout times stand) where it was; a change
    of minutes, seconds or the date moves the UTC clock. The offset stays signed: zones east
    of UTC have a negative offset, and the new offset is the one closest to the old among
    those that name a real zone (UTC-12 to UTC+14).
*/
class ManualClockEntry
{
public:
    /** Seconds west of UTC of the zones that exist: UTC+14 and UTC-12. */
    static constexpr int eastmostOffset = -14 * 3600;
    static constexpr int westmostOffset = 12 * 3600;

    /** The clock that shows `entered` (its calendar fields read as the device's wall clock;
        tm_isdst ignored) on a device whose clock is `current`. None when the entry cannot
        be a time of the device's clock (before 1970 or past what 32 bits hold). */
    static std::optional<DeviceClock> apply (const DeviceClock& current, const std::tm& entered);

    /** The device's wall-clock time, in seconds counted as if it were UTC. */
    static juce::int64 localSeconds (const DeviceClock& clock);
};
} // namespace Linkora
