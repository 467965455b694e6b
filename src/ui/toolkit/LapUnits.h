#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Linkora
{
/**
    The units of a lap setting and the rules between the number the user sees and the value
    the device stores (metres, or seconds for minutes). The index is the units drop-down's
    item index and the value of the device's units attribute. Any thread.
*/
class LapUnits
{
public:
    enum Index
    {
        miles = 0,
        kilometres = 1,
        metres = 2,
        minutes = 3,
        count = 4
    };

    /** The largest value the device stores for a lap. */
    static constexpr juce::uint32 maxStored = 65535;
    /** Where a distance in metres out of range starts again after a change of units. */
    static constexpr double metresAfterChange = 400.0;

    /** The drop-down's item texts (message keys), by index. */
    static const char* itemKey (int units);

    /** Number shown -> stored value, rounded to the nearest whole; only its low 32 bits are
        kept. Out-of-range units (nothing selected) store the number truncated. */
    static juce::uint32 toStored (int units, double number);
    /** Stored value -> number shown. Out-of-range units show the value as is. */
    static double toDisplay (int units, juce::uint32 stored);

    /** The digits the editor allows before and after the decimal point; none for units out of
        range (the editor keeps what it had). */
    struct Digits
    {
        int integer, fraction;
    };
    static std::optional<Digits> digitsFor (int units);

    /** The open range a number of those units must lie in (both bounds excluded). */
    struct Range
    {
        double minimum, maximum;
    };
    static Range rangeFor (int units);

    /** True when the number may be typed: known units, strictly inside their range, and a
        stored value the device can hold. A number that is 0 never passes. */
    static bool isAcceptable (int units, double number);

    /** The number kept when the units change: the one shown, taken as a number of the new
        units, or a sensible start when it is out of their range. */
    static double numberAfterChange (int newUnits, double shown);
};
} // namespace Linkora
