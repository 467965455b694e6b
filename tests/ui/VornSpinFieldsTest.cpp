#include "ui/toolkit/VornSpinFields.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Linkora
{
namespace
{
using Test::key;
using Test::typed;

/** Types the digits into a fresh cell and returns what it shows at the end. */
juce::String typeDigits (VornNumSpin& cell, int start, const char* digits)
{
    cell.setValue (start);
    for (const char* d = digits; *d != 0; ++d)
        EXPECT_TRUE (cell.characterTyped (typed ((juce::juce_wchar) *d)));
    return cell.getButtonText();
}

TEST (VornNumSpin, DigitRule)
{
    VornNumSpin minutes (nullptr, {}, 2, 0, 0, 59, true, true);
    VornNumSpin months (nullptr, {}, 2, 1, 1, 12, true, true);
    VornNumSpin years (nullptr, {}, 4, 2012, 2000, 2037, false, false);
    const struct { VornNumSpin* cell; int start; const char* digits; const char* shown; int value; } rows[] = {
        { &minutes, 5, "", "05", 5 },
        { &minutes, 5, "7", "57", 57 },
        { &minutes, 5, "78", "08", 8 },     // 578 is out of range: a new entry with 8
        { &minutes, 0, "9", "09", 9 },
        { &minutes, 6, "0", "00", 0 },      // 60 is out of range: a new entry with 0
        { &months, 1, "2", "12", 12 },
        { &months, 1, "3", "03", 3 },       // 13 is out of range: a new entry with 3
        { &months, 9, "0", "09", 9 },       // 90 is out and so is 0: the value stays
        { &years, 2012, "1", "   1", 1 },   // a complete value is typed over
        { &years, 2012, "199", " 199", 199 },
        { &years, 2012, "1999", "2000", 2000 }, // four digits below the range: the minimum
        { &years, 2012, "3999", "2037", 2037 }, // four digits above it: the maximum
        { &years, 2012, "2020", "2020", 2020 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.start) + " + " + row.digits);
        EXPECT_EQ (typeDigits (*row.cell, row.start, row.digits), juce::String (row.shown));
        EXPECT_EQ (row.cell->getValue(), row.value);
    }

    EXPECT_FALSE (minutes.characterTyped (typed ('x')));
    EXPECT_FALSE (minutes.characterTyped (key (juce::KeyPress::upKey)));
}

TEST (VornNumSpin, FocusLossPullsTheValueIntoTheRange)
{
    VornNumSpin years (nullptr, {}, 4, 2012, 2000, 2037, false, false);
    typeDigits (years, 2012, "19");
    years.focusLost (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (years.getValue(), 2000);
    years.setValue (99999);
    years.focusLost (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (years.getValue(), 2037);
    EXPECT_FALSE (years.hasFocus());
}

TEST (VornNumSpin, StepsStopOrWrapAtTheEnds)
{
    const struct { bool wrap; int start; bool up; int expected; } rows[] = {
        { false, 59, true, 59 }, { true, 59, true, 0 }, { false, 0, false, 0 }, { true, 0, false, 59 },
        { false, 30, true, 31 }, { true, 30, false, 29 },
        { false, 75, true, 75 },  // above the maximum after typing: no step up
        { true, 75, true, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.start) + (row.wrap ? " wrap" : "") + (row.up ? " up" : " down"));
        VornNumSpin cell (nullptr, {}, 2, row.start, 0, 59, true, row.wrap);
        row.up ? cell.increment() : cell.decrement();
        EXPECT_EQ (cell.getValue(), row.expected);
    }
}

TEST (VornNumSpin, ShowsNoSign)
{
    VornNumSpin cell (nullptr, {}, 3, -7, -10, 10, false, false);
    EXPECT_EQ (cell.getButtonText(), juce::String ("  7"));
}

TEST (VornTxtSpin, StepsAlwaysWrapAndLettersPickEitherCase)
{
    VornTxtSpin ampm (nullptr, {}, "AM", "pm");
    EXPECT_EQ (ampm.getButtonText(), juce::String ("AM"));
    ampm.decrement();
    EXPECT_EQ (ampm.getButtonText(), juce::String ("pm"));
    ampm.increment();
    EXPECT_EQ (ampm.getIndex(), 0);

    const struct { juce::juce_wchar c; bool used; int index; } rows[] = {
        { 'p', true, 1 }, { 'a', true, 0 }, { 'P', true, 1 }, { 'A', true, 0 }, { 'x', false, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String::charToString (row.c));
        EXPECT_EQ (ampm.characterTyped (typed (row.c)), row.used);
        EXPECT_EQ (ampm.getIndex(), row.index);
    }
    EXPECT_FALSE (ampm.characterTyped (key (juce::KeyPress::upKey)));
    EXPECT_GE (ampm.getWidth(), 2);
}
} // namespace
} // namespace Linkora
