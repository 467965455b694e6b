#include "LapUnits.h"

namespace Linkora
{
namespace
{
struct UnitsRow
{
    const char* key;
    double factor;  // stored units per number shown
    LapUnits::Digits digits;
    LapUnits::Range range;
};

// Metres per mile are the international mile's; a whole mile is stored as 1609 metres.
constexpr UnitsRow rows[LapUnits::count] = {
    { "ComboBox::MILES", 1609.344, { 2, 2 }, { 0.0, 100.0 } },
    { "ComboBox::KILOMETERS", 1000.0, { 2, 2 }, { 0.0, 100.0 } },
    { "ComboBox::METERS", 1.0, { 4, 0 }, { 0.0, 10000.0 } },
    { "ComboBox::MINUTES", 60.0, { 2, 2 }, { 0.0, 100.0 } },
};

const UnitsRow* rowOf (int units) { return units >= 0 && units < LapUnits::count ? &rows[units] : nullptr; }
} // namespace

const char* LapUnits::itemKey (int units)
{
    const auto* row = rowOf (units);
    return row != nullptr ? row->key : "";
}

juce::uint32 LapUnits::toStored (int units, double number)
{
    const auto* row = rowOf (units);
    const double value = row != nullptr ? number * row->factor + 0.5 : number;
    // Only the low 32 bits of the whole number are kept; out-of-range numbers are refused
    // before they get here (isAcceptable), this only keeps the conversion defined.
    const double limited = juce::jlimit (-9.0e18, 9.0e18, value);
    return (juce::uint32) (juce::uint64) (juce::int64) limited;
}

double LapUnits::toDisplay (int units, juce::uint32 stored)
{
    const auto* row = rowOf (units);
    return row != nullptr ? (double) stored / row->factor : (double) stored;
}

std::optional<LapUnits::Digits> LapUnits::digitsFor (int units)
{
    const auto* row = rowOf (units);
    return row != nullptr ? std::optional<Digits> (row->digits) : std::nullopt;
}

LapUnits::Range LapUnits::rangeFor (int units)
{
    const auto* row = rowOf (units);
    return row != nullptr ? row->range : Range { 0.0, 0.0 };
}

bool LapUnits::isAcceptable (int units, double number)
{
    const auto* row = rowOf (units);
    if (row == nullptr || ! (number > row->range.minimum && number < row->range.maximum))
        return false;
    return toStored (units, number) <= maxStored;
}

double LapUnits::numberAfterChange (int newUnits, double shown)
{
    const auto range = rangeFor (newUnits);
    if (shown > range.minimum && shown < range.maximum)
        return shown;
    return newUnits == metres ? juce::jmin (metresAfterChange, range.maximum - 1.0) : range.minimum + 1.0;
}
} // namespace Linkora
