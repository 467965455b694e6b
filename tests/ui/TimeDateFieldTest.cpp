/*
 * Exercises the hour, time and date spin widgets, mostly without a window: a test sets a value
 * from the program, then changes a cell by key, by step or by arrow, and reads back the cell
 * texts, the resulting tm and the number of listener calls. Steps act on the cell that last gained
 * focus, so tests choose a cell before they step. Two counting listeners cover the two
 * notification interfaces, one hung on the field's own pointer and one registered as time-changed
 * listener. Only the arrow-click test opens a real window, because it needs native mouse events
 * and true keyboard focus.
 */
#include "core/Language.h"
#include "core/VornLocale.h"
#include "ui/toolkit/HourSelector.h"
#include "ui/toolkit/VornDateField.h"
#include "ui/toolkit/VornTimeField.h"

#include "InputTestSupport.h"
#include "NativeWindowProbe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace Linkora
{
namespace
{
using juce::KeyPress;
using Test::dispatchUntil;
using Test::key;
using Test::typed;

// Counts calls without looking at the component passed, so a test can tell how often a field
// reported but not which cell moved.
struct CountingListener : SpinFieldListener
{
    int calls = 0;
    void spinFieldChanged (juce::Component&) override { ++calls; }
};

std::tm timeOf (int hour, int minute, int second)
{
    std::tm t {};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_mday = 17; // not the field's: must come back untouched
    return t;
}

// Takes a calendar date as people write it and shifts it to tm's bases, years since 1900 and
// months from 0: 2020, 2, 28 becomes tm_year 120, tm_mon 1, tm_mday 28.
std::tm dateOf (int year, int month, int day)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return t;
}

struct TimeChangeCounter : TimeChangedListener
{
    int calls = 0;
    void timeChanged() override { ++calls; }
};

// The time tabs hear of a change through one listener, whichever widget the user turned; a
// time or date set by the program is not the user's change.
TEST (TimeChangedListener, HearsTheUsersChangesOfEveryTimeWidget)
{
    VornTimeField time (nullptr);
    VornDateField date (nullptr, "mdy", 2000, 2030);
    HourSelector hour (nullptr, true);
    // The widgets have no common call for registering, setting or stepping, so each row wraps its
    // own three in functions and the loop below can treat them alike. The functions capture the
    // widgets by reference.
    const struct
    {
        const char* widget;
        std::function<void (TimeChangedListener&)> listen;
        std::function<void()> setByProgram;
        std::function<void()> changeByUser;
    } cases[] = {
        { "time field", [&] (TimeChangedListener& l) { time.setTimeChangedListener (&l); },
          [&] { time.setTime (timeOf (10, 20, 30)); },
          [&] { time.keyPressed (key (KeyPress::upKey), &time.getMinuteCell()); } },
        { "date field", [&] (TimeChangedListener& l) { date.setTimeChangedListener (&l); },
          [&] { date.setDate (dateOf (2020, 2, 28)); },
          [&] { date.keyPressed (key (KeyPress::upKey), &date.getDayCell()); } },
        { "hour selector", [&] (TimeChangedListener& l) { hour.addTimeListener (&l); },
          [&] { hour.setTime (timeOf (23, 0, 0)); },
          [&] { hour.spinnerUp (*hour.getSpinner()); } },
    };
    // One counter per widget, so a call from one of them cannot be mistaken for a call from
    // another.
    TimeChangeCounter counters[std::size (cases)];
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        auto& counter = counters[i];
        SCOPED_TRACE (c.widget);
        c.listen (counter);
        c.setByProgram();
        // Must be checked between the program's set and the user's change; afterwards a wrong
        // early call could no longer be told from a right one.
        EXPECT_EQ (counter.calls, 0);
        c.changeByUser();
        c.changeByUser();
        EXPECT_EQ (counter.calls, 2);
    }
}

struct TimeFieldFixture : ::testing::Test
{
    VornTimeField field { nullptr };
    CountingListener listener;
    void SetUp() override { field.listener = &listener; }
    // Starts from a tm with day 17 and zero time, so the hour, minute and second in the result
    // come from the field while the 17 shows whether it wrote more than its own parts.
    std::tm read() { auto t = timeOf (0, 0, 0); field.getTime (t); return t; }
};

TEST_F (TimeFieldFixture, ShowsAndReadsBackBothClocks)
{
    const juce::String am = translate ("TimeOfDay::AM"), pm = translate ("TimeOfDay::PM");
    // On the 12-hour clock both midnight and noon show 12 and differ only by the half of the day,
    // and 13 shows as 01 PM. On the 24-hour clock the AM/PM cell still carries the right text:
    // 0:30 gives AM, 23:59 gives PM.
    const struct { bool clock24; int hour, minute; const char* shownHour; juce::String ampm; } rows[] = {
        { false, 0, 30, "12", am },  { false, 12, 5, "12", pm }, { false, 13, 0, "01", pm },
        { false, 11, 59, "11", am }, { false, 23, 1, "11", pm }, { true, 0, 30, "00", am },
        { true, 12, 5, "12", pm },   { true, 23, 59, "23", pm },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.hour) + (row.clock24 ? " 24h" : " 12h"));
        field.set24HourMode (row.clock24);
        field.setTime (timeOf (row.hour, row.minute, 42));
        EXPECT_EQ (field.getHourCell().getButtonText(), juce::String (row.shownHour));
        EXPECT_EQ (field.getAmPmCell().getButtonText(), row.ampm);
        const auto back = read();
        EXPECT_EQ (back.tm_hour, row.hour);
        EXPECT_EQ (back.tm_min, row.minute);
        EXPECT_EQ (back.tm_sec, 42);
        EXPECT_EQ (back.tm_mday, 17);
    }
}

TEST_F (TimeFieldFixture, SwitchingClocksKeepsTheInstantAndHidesAmPm)
{
    field.set24HourMode (false);
    field.setTime (timeOf (13, 15, 0));
    EXPECT_TRUE (field.getAmPmCell().isVisible());
    field.set24HourMode (true);
    EXPECT_EQ (field.getHourCell().getButtonText(), juce::String ("13"));
    EXPECT_EQ (field.getHourCell().getMinimum(), 0);
    EXPECT_EQ (field.getHourCell().getMaximum(), 23);
    EXPECT_FALSE (field.getAmPmCell().isVisible());
    EXPECT_EQ (read().tm_hour, 13);

    // The visible parts are centred on the frame.
    const int used = field.getSecondCell().getRight() - field.getHourCell().getX();
    // The used width runs from the hour cell to the end of the second cell, so the hidden AM/PM
    // cell takes no room in the centring.
    EXPECT_EQ (field.getHourCell().getX(), (field.getBackground().getWidth() - used) / 2);
    // Less than X + 1 means the frame may touch the up button but not run under it.
    EXPECT_LT (field.getBackground().getRight(), field.getUpButton().getX() + 1);
    EXPECT_EQ (field.getDownButton().getY(), field.getUpButton().getBottom());
}

TEST_F (TimeFieldFixture, KeysStepTypeAndTell)
{
    field.set24HourMode (true);
    field.setTime (timeOf (23, 59, 0));
    auto& minute = field.getMinuteCell();
    EXPECT_TRUE (field.keyPressed (key (KeyPress::upKey), &minute));
    EXPECT_EQ (read().tm_min, 0); // wraps
    // The hour going from 23 to 22 also proves that the minute's wrap from 59 to 0 carried
    // nothing: a carried hour would have been 0 and stepped down to 23.
    EXPECT_TRUE (field.keyPressed (key (KeyPress::downKey), &field.getHourCell()));
    EXPECT_EQ (read().tm_hour, 22);
    EXPECT_TRUE (field.keyPressed (typed ('0'), &field.getHourCell()));
    EXPECT_TRUE (field.keyPressed (typed ('7'), &field.getHourCell()));
    EXPECT_EQ (read().tm_hour, 7);
    // One call for each key that changed a cell: up, down, and each of the two digits.
    EXPECT_EQ (listener.calls, 4);

    EXPECT_FALSE (field.keyPressed (typed ('x'), &minute));    // not used by the cell, nor by the field
    EXPECT_TRUE (field.keyPressed (key (KeyPress::rightKey), &minute)); // focus moves, nothing else
    // The second argument is the component the key came from; the field acts on it only when that
    // is one of its cells.
    EXPECT_FALSE (field.keyPressed (key (KeyPress::upKey), &field));    // not from a cell
    EXPECT_EQ (listener.calls, 4);
}

TEST_F (TimeFieldFixture, AmPmCellTurnsTheHalfOfTheDay)
{
    field.set24HourMode (false);
    field.setTime (timeOf (9, 0, 0));
    // With two halves, up simply toggles: 9 becomes 21, and the next up brings it back to 9.
    EXPECT_TRUE (field.keyPressed (key (KeyPress::upKey), &field.getAmPmCell()));
    EXPECT_EQ (read().tm_hour, 21);
    EXPECT_TRUE (field.keyPressed (key (KeyPress::upKey), &field.getAmPmCell()));
    EXPECT_EQ (read().tm_hour, 9);
}

TEST_F (TimeFieldFixture, ButtonsStepTheFocusedCellOnly)
{
    field.set24HourMode (true);
    field.setTime (timeOf (10, 20, 30));
    field.step (true); // no cell has the focus: nothing moves, the listener still hears
    EXPECT_EQ (read().tm_min, 20);
    EXPECT_EQ (read().tm_hour, 10);
    EXPECT_EQ (listener.calls, 1);

    // Calling the focus callback directly marks the minute cell as chosen without a window on
    // screen.
    field.getMinuteCell().focusGained (juce::Component::focusChangedDirectly);
    field.getUpButton().triggerClick();
    // triggerClick only posts a message, so the loop has to run until the click has arrived.
    dispatchUntil ([&] { return listener.calls == 2; });
    EXPECT_EQ (read().tm_min, 21);
    field.step (false);
    field.step (false);
    EXPECT_EQ (read().tm_min, 19);
    EXPECT_EQ (listener.calls, 4);

    // A disabled field neither steps nor reports, unlike the enabled field without a chosen cell
    // above, which still reports.
    field.setEnabled (false);
    field.step (true);
    EXPECT_EQ (read().tm_min, 19);
    EXPECT_EQ (listener.calls, 4);
    EXPECT_FALSE (field.getMinuteCell().getWantsKeyboardFocus());
}

/** A press and release of the left button at a point of the window, as the server sends them. */
void clickInWindow (juce::Component& window, juce::Point<int> point)
{
    // The peer exists only while the window is on the desktop, so callers must add it there first.
    auto* peer = window.getPeer();
    const auto at = point.toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, now);
    // Empty modifiers mean no button is held, which turns this second event into the release.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
}

// The user chooses a cell, then clicks the arrows: each click steps that cell, which stays the
// chosen one with the keyboard focus, so the next click and the keys step it again.
TEST (VornSpinFieldRow, ArrowClicksStepTheChosenCellWhichKeepsTheFocus)
{
    VornTimeField time (nullptr);
    VornDateField date (nullptr, "mdy", 2000, 2030);
    time.set24HourMode (true);
    time.setTime (timeOf (10, 20, 30));
    date.setDate (dateOf (2020, 6, 15));
    const struct
    {
        const char* field;
        VornSpinFieldRow& row;
        VornNumSpin& cell;
        int before;
    } cases[] = {
        { "time", time, time.getMinuteCell(), 20 },
        { "date", date, date.getDayCell(), 15 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.field);
        juce::Component window;
        window.setSize (c.row.getWidth(), c.row.getHeight());
        window.addAndMakeVisible (c.row);
        window.addToDesktop (0);
        window.setVisible (true);
        // Keyboard focus can be taken only once the native window is really shown, so the test
        // waits for that before grabbing it.
        ASSERT_TRUE (Linkora::Test::waitUntil ([&] { return Linkora::Test::nativeWindowIsMapped (*window.getPeer()); }, 15000, 20, true));
        c.row.setEnabled (true);
        c.cell.grabKeyboardFocus();
        ASSERT_TRUE (c.cell.hasKeyboardFocus (false));
        TimeChangeCounter told;
        c.row.setTimeChangedListener (&told);

        // The button's bounds are relative to the row but used as a point of the window, which
        // holds because the row sits at the window's top left corner.
        clickInWindow (window, c.row.getUpButton().getBounds().getCentre());
        clickInWindow (window, c.row.getUpButton().getBounds().getCentre());
        clickInWindow (window, c.row.getDownButton().getBounds().getCentre());
        // Two clicks up and one down leave a net step of one: the minute goes 20, 21, 22, 21.
        EXPECT_EQ (c.cell.getValue(), c.before + 1);
        EXPECT_EQ (told.calls, 3);
        EXPECT_TRUE (c.cell.hasKeyboardFocus (false)) << "an arrow took the focus from the chosen cell";
        // The counter dies at the end of this pass while the row lives on, so it has to be
        // detached here.
        c.row.setTimeChangedListener (nullptr);
        window.removeFromDesktop();
        window.removeChildComponent (&c.row);
    }
}

TEST (VornDateField, CellsFollowTheDateOrder)
{
    // The numbers are places from left to right, counted from 0: in dmy the day is at 0, the month
    // at 1 and the year at 2. The upper-case row shows that letter case does not matter.
    const struct { const char* order; int month, day, year; } rows[] = {
        { "dmy", 1, 0, 2 }, { "mdy", 0, 1, 2 }, { "ymd", 1, 2, 0 }, { "YDM", 2, 1, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.order);
        VornDateField field (nullptr, row.order, 2000, 2037);
        // Each cell's x is paired with an index, 0 month, 1 day, 2 year. Sorting by x and
        // inverting gives each cell's place: for ymd the sorted indexes are 2, 0, 1, so position
        // becomes 1, 2, 0.
        std::vector<std::pair<int, int>> xs { { field.getMonthCell().getX(), 0 }, { field.getDayCell().getX(), 1 },
                                              { field.getYearCell().getX(), 2 } };
        std::sort (xs.begin(), xs.end());
        int position[3] {};
        for (int i = 0; i < 3; ++i)
            position[xs[(size_t) i].second] = i;
        EXPECT_EQ (position[0], row.month);
        EXPECT_EQ (position[1], row.day);
        EXPECT_EQ (position[2], row.year);
        int separators = 0;
        for (auto* child : field.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName().startsWith ("date-slash-"))
            {
                EXPECT_EQ (label->getText(), VornLocale::getDateFormatPattern());
                // No separator may stand before the leftmost cell.
                EXPECT_GT (label->getX(), std::min ({ field.getMonthCell().getX(), field.getDayCell().getX(), field.getYearCell().getX() }));
                ++separators;
            }
        EXPECT_EQ (separators, 2);
    }
}

TEST (VornDateField, DayNeverPassesTheEndOfTheMonth)
{
    // 1900 divides by 100 but not by 400, so its February has 28 days, while 2000 has 29. Stepping
    // the year from 29 February 2012 gives 28 February 2013. The wrap from December to January
    // leaves the year at 2012.
    const struct { int year, month, day; bool stepYear; int shownMonth, shownYear, shownDay; } rows[] = {
        { 2011, 1, 31, false, 2, 2011, 28 }, { 2012, 1, 31, false, 2, 2012, 29 }, { 1900, 1, 31, false, 2, 1900, 28 },
        { 2000, 1, 31, false, 2, 2000, 29 }, { 2012, 2, 29, true, 2, 2013, 28 },  { 2012, 3, 31, false, 4, 2012, 30 },
        { 2012, 12, 31, false, 1, 2012, 31 }, // the month wraps to January
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.year) + "-" + juce::String (row.month) + "-" + juce::String (row.day));
        VornDateField field (nullptr, "mdy", 1900, 2037);
        CountingListener listener;
        field.listener = &listener;
        field.setDate (dateOf (row.year, row.month, row.day));
        auto& cell = row.stepYear ? field.getYearCell() : field.getMonthCell();
        cell.focusGained (juce::Component::focusChangedDirectly);
        field.step (true);
        EXPECT_EQ (field.getMonthCell().getValue(), row.shownMonth);
        EXPECT_EQ (field.getYearCell().getValue(), row.shownYear);
        EXPECT_EQ (field.getDayCell().getValue(), row.shownDay);
        // The listener hears one call per step, even where the step moved the month and also cut
        // the day.
        EXPECT_EQ (listener.calls, 1);
    }
}

TEST (VornDateField, KeysApplyTheDayLimit)
{
    VornDateField field (nullptr, "dmy", 2000, 2037);
    field.setDate (dateOf (2013, 3, 30));
    EXPECT_TRUE (field.keyPressed (key (KeyPress::downKey), &field.getMonthCell()));
    EXPECT_EQ (field.getDayCell().getValue(), 28);
    // The cell's upper limit follows the month too, so the day cannot afterwards be stepped or
    // typed past 28.
    EXPECT_EQ (field.getDayCell().getMaximum(), 28);
    EXPECT_TRUE (field.keyPressed (typed ('2'), &field.getYearCell()));  // a complete year is typed over
    // The lone digit stands as year 2, below the field's lower limit of 2000, so a year still
    // being typed is not forced into range.
    EXPECT_EQ (field.getYearCell().getValue(), 2);
}
} // namespace
} // namespace Linkora
