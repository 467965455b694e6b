// The lap units: numbers shown against values stored, what may be typed, and what a change
// of units keeps.

#include "ui/toolkit/LapUnits.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
TEST (LapUnits, ShownAndStoredConvertEachWay)
{
    struct Case
    {
        int units;
        double shown;
        juce::uint32 stored;
    } const cases[] = {
        { LapUnits::miles, 1.0, 1609 },       // a whole mile is kept as 1609 metres
        { LapUnits::miles, 1.5, 2414 },       // 2414.016
        { LapUnits::miles, 0.25, 402 },       // 402.336
        { LapUnits::kilometres, 1.0, 1000 },  // a kilometre is kept as 1000
        { LapUnits::kilometres, 1.5, 1500 },
        { LapUnits::metres, 400.0, 400 },
        { LapUnits::metres, 399.6, 400 },
        { LapUnits::minutes, 1.5, 90 },
        { LapUnits::minutes, 2.0, 120 },
        { LapUnits::minutes, 0.01, 1 },       // 0.6 s rounds to a second
        { -1, 7.9, 7 },                       // nothing selected: the number truncated
        { 4, 12.0, 12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LapUnits::toStored (c.units, c.shown), c.stored) << "units " << c.units << " shown " << c.shown;

    struct Back
    {
        int units;
        juce::uint32 stored;
        double shown;
    } const backs[] = {
        { LapUnits::minutes, 90, 1.5 },
        { LapUnits::metres, 400, 400.0 },
        { LapUnits::kilometres, 1500, 1.5 },
        { LapUnits::miles, 1609, 1609.0 / 1609.344 },
        { LapUnits::miles, 4000000000u, 4000000000.0 / 1609.344 },  // read without a sign
        { -1, 77, 77.0 },
    };
    for (const auto& b : backs)
        EXPECT_DOUBLE_EQ (LapUnits::toDisplay (b.units, b.stored), b.shown) << "units " << b.units << " stored " << b.stored;
}

TEST (LapUnits, OnlyNumbersInsideTheRangeAndWithinTheDevicesLimitMayBeTyped)
{
    struct Case
    {
        int units;
        double number;
        bool acceptable;
    } const cases[] = {
        { LapUnits::minutes, 2.0, true },
        { LapUnits::minutes, 0.0, false },         // "0" or "." cannot be typed
        { LapUnits::minutes, 100.0, false },       // bounds excluded
        { LapUnits::minutes, 99.99, true },
        { LapUnits::metres, 9999.0, true },
        { LapUnits::metres, 10000.0, false },
        { LapUnits::kilometres, 65.5, true },      // 65500 m
        { LapUnits::kilometres, 65.6, false },     // more than the device holds
        { LapUnits::miles, 40.7, true },           // 65500 m
        { LapUnits::miles, 40.8, false },
        { LapUnits::miles, -1.0, false },
        { -1, 5.0, false },                        // nothing selected
        { 4, 5.0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LapUnits::isAcceptable (c.units, c.number), c.acceptable) << "units " << c.units << " number " << c.number;
}

TEST (LapUnits, AChangeOfUnitsKeepsTheNumberShownWhenItFits)
{
    struct Case
    {
        int newUnits;
        double shown, kept;
        juce::uint32 stored;
    } const cases[] = {
        { LapUnits::kilometres, 1.5, 1.5, 1500 },   // from miles: the number stays, the distance changes
        { LapUnits::metres, 50.0, 50.0, 50 },       // from kilometres
        { LapUnits::miles, 5000.0, 1.0, 1609 },     // from metres: out of range, starts at 1
        { LapUnits::metres, 0.0, 400.0, 400 },
        { LapUnits::minutes, 250.0, 1.0, 60 },
    };
    for (const auto& c : cases)
    {
        const double kept = LapUnits::numberAfterChange (c.newUnits, c.shown);
        EXPECT_EQ (kept, c.kept) << "to " << c.newUnits << " from " << c.shown;
        EXPECT_EQ (LapUnits::toStored (c.newUnits, kept), c.stored) << "to " << c.newUnits << " from " << c.shown;
    }

    // The editor's digits follow the units; unknown units leave them as they were.
    ASSERT_TRUE (LapUnits::digitsFor (LapUnits::metres).has_value());
    EXPECT_EQ (LapUnits::digitsFor (LapUnits::metres)->integer, 4);
    EXPECT_EQ (LapUnits::digitsFor (LapUnits::metres)->fraction, 0);
    EXPECT_EQ (LapUnits::digitsFor (LapUnits::minutes)->fraction, 2);
    EXPECT_FALSE (LapUnits::digitsFor (-1).has_value());
    EXPECT_STREQ (LapUnits::itemKey (LapUnits::kilometres), "ComboBox::KILOMETERS");
}
} // namespace
} // namespace Linkora::Test
