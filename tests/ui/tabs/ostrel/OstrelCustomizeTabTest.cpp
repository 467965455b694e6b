/*
 * Tests how a band's move-reminder hours are packed into a 24-bit mask, and how the customize tab
 * shows and writes them along with its other settings. The mask tests call ReminderHours directly,
 * first with fixed spans and then with every start and length. The tab tests seed attributes on a
 * fake band, enter the tab, check that showing it wrote nothing, then work the controls and read
 * the attributes back. Seeding has to come first, because the controls are filled from what the
 * band holds.
 */
#include "WristbandTabFixture.h"

#include "devices/AttributeKeys.h"
#include "ui/screens/tabs/ostrel/OstrelCustomizeTab.h"
#include "ui/screens/tabs/ostrel/ReminderHours.h"
#include "ui/toolkit/HourSelector.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ToggleButtons.h"

namespace Linkora::Test
{
namespace
{
int hourIn (const HourSelector& selector)
{
    std::tm time {};
    selector.getTime (time);
    return time.tm_hour;
}

// Sets the selector alone; the test calls timeChanged() afterwards to have the tab take the hour
// up.
void selectHour (HourSelector& selector, int hour)
{
    std::tm time {};
    time.tm_hour = hour;
    selector.setTime (time);
}
} // namespace

TEST (ReminderHoursTest, SpansAndMasks)
{
    // Bit h stands for hour h and the end hour is not included: 9 to 17 sets bits 9 to 16,
    // 0x01fe00. An end before the start runs past midnight, so 22 to 6 is bits 22, 23 and 0 to 5.
    // Equal hours mean the whole day, not an empty span.
    const struct { int start, end; juce::uint32 mask; } cases[] = {
        { 0, 6, 0x00003f }, { 9, 17, 0x01fe00 }, { 22, 6, 0xc0003f }, { 18, 0, 0xfc0000 }, { 0, 23, 0x7fffff }, { 0, 0, 0xffffff },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ReminderHours::maskOf (c.start, c.end), c.mask) << c.start << " to " << c.end;
        // Compared as masks, because a full mask does not tell which hour it started from.
        const auto [start, end] = ReminderHours::hoursOf (c.mask);
        EXPECT_EQ (ReminderHours::maskOf (start, end), c.mask) << c.start << " to " << c.end;
    }
}

// Every run of hours the band can hold, the whole day included, reads into the selectors and
// writes back unchanged.
TEST (ReminderHoursTest, EveryRunOfHoursRoundTrips)
{
    // Length 0 is left out because equal start and end hours already mean the whole day.
    for (int start = 0; start < 24; ++start)
        for (int length = 1; length <= 24; ++length)
        {
            juce::uint32 mask = 0;
            for (int i = 0; i < length; ++i)
                mask |= 1u << ((start + i) % 24);
            const auto [from, to] = ReminderHours::hoursOf (mask);
            ASSERT_EQ (ReminderHours::maskOf (from, to), mask) << "start " << start << ", " << length << " hours";
        }
}

// A band set to remind all day: moving the start hour to 1 keeps the last hour of the day.
TEST_F (WristbandTabTest, OstrelTabKeepsHour23WhenTheStartOfAnAllDaySpanMoves)
{
    plugIn ("torvanese");
    seedUInt (Keys::moveRemindersHours, 0xffffff);
    seed (Keys::moveRemindersShow, true);
    OstrelCustomizeTab tab (findTheme ("torvane"));
    tab.enter();
    EXPECT_TRUE (tab.getRemindersOn().getToggleState());
    EXPECT_FALSE (written (Keys::moveRemindersHours));

    selectHour (tab.getStartHourSelector(), 1);
    tab.timeChanged();
    // From 1 to 0 gives bits 1 to 23. Had the all-day span been shown as ending at 23, an hour the
    // span excludes, bit 23 would be lost and the mask would be 0x7ffffe.
    EXPECT_EQ (uint (Keys::moveRemindersHours), 0xfffffeu);

    // Read back, the band's hours show as the user left them.
    OstrelCustomizeTab reopened (findTheme ("torvane"));
    reopened.enter();
    EXPECT_EQ (hourIn (reopened.getStartHourSelector()), 1);
    EXPECT_EQ (hourIn (reopened.getEndHourSelector()), 0);
}

TEST_F (WristbandTabTest, OstrelTabWritesWhatTheUserChanges)
{
    plugIn ("torvanese");
    seed (Keys::displayLoop, "0,1,3,6");
    seed (Keys::moveReminders24Hour, true);
    seed (Keys::sessionLight, false);
    seedUInt (Keys::moveRemindersHours, 0x01fe00);
    OstrelCustomizeTab tab (findTheme ("torvane"));
    tab.enter();
    EXPECT_TRUE (tab.getDisplayStarsBox().getToggleState());
    EXPECT_TRUE (tab.getCaloriesBox().getToggleState());
    EXPECT_TRUE (tab.getTwentyFourHourBox().getToggleState());
    EXPECT_TRUE (tab.getStartHourSelector().is24HourMode());
    EXPECT_TRUE (tab.getSessionLightOff().getToggleState());
    EXPECT_EQ (hourIn (tab.getStartHourSelector()), 9);
    EXPECT_EQ (hourIn (tab.getEndHourSelector()), 17);
    for (const char* key : { Keys::displayLoop, Keys::moveReminders24Hour, Keys::sessionLight, Keys::moveRemindersHours })
        EXPECT_FALSE (written (key)) << key;

    clickAndDeliver (tab.getStepsBox());
    // Steps is entry 5 and goes in between 3 and 6, not at the end; the other entries stay as they
    // are.
    EXPECT_EQ (text (Keys::displayLoop), "0,1,3,5,6");
    clickAndDeliver (tab.getDisplayStarsBox());
    EXPECT_EQ (text (Keys::displayLoop), "0,1,3,5");

    clickAndDeliver (tab.getSessionLightOn());
    // The variable starts as the opposite of the expected value, and is true again before the
    // reminders read below, so neither check passes on a leftover value.
    bool on = false;
    fake->getAttributeAsBoolean (Keys::sessionLight, &on);
    EXPECT_TRUE (on);
    clickAndDeliver (tab.getRemindersOff());
    fake->getAttributeAsBoolean (Keys::moveRemindersShow, &on);
    EXPECT_FALSE (on);

    // The 12-hour form changes how the hours show, not which they are.
    clickAndDeliver (tab.getTwentyFourHourBox());
    fake->getAttributeAsBoolean (Keys::moveReminders24Hour, &on);
    EXPECT_FALSE (on);
    EXPECT_FALSE (tab.getStartHourSelector().is24HourMode());
    EXPECT_EQ (hourIn (tab.getStartHourSelector()), 9);
    EXPECT_EQ (hourIn (tab.getEndHourSelector()), 17);
    EXPECT_FALSE (written (Keys::moveRemindersHours));
}
} // namespace Linkora::Test
