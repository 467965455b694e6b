#include "WristbandTabFixture.h"

#include "core/TimeHelpers.h"
#include "core/VornLocale.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/tabs/shared/ManualClockEntry.h"
#include "ui/screens/tabs/shared/TimeTab.h"
#include "ui/screens/tabs/shared/TorvaneTimeTab.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornDateField.h"
#include "ui/toolkit/VornTimeField.h"

#include <algorithm>
#include <cstdlib>

namespace Linkora::Test
{
namespace
{
std::tm fields (int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

juce::int64 utc (int year, int month, int day, int hour, int minute, int second)
{
    return juce::Time (year, month - 1, day, hour, minute, second, 0, false).toMilliseconds() / 1000;
}

/** The computer's zone for the span of a test. */
class ScopedZone
{
public:
    explicit ScopedZone (const char* zone)
    {
        const char* old = std::getenv ("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv ("TZ", zone, 1);
        tzset();
        resetTimezoneOffset();
    }
    ~ScopedZone()
    {
        if (m_had)
            setenv ("TZ", m_old.c_str(), 1);
        else
            unsetenv ("TZ");
        tzset();
        resetTimezoneOffset();
    }

private:
    bool m_had = false;
    std::string m_old;
};
} // namespace

// Set by hand, the device's clock shows exactly what was entered. A change of the hour is the
// device being in another zone: the offset takes it, signed (east of UTC is negative), and the
// UTC clock on which workouts are timed stays; minutes and the date move the UTC clock.
TEST (ManualClockEntryTest, KeepsASignedZoneAndTheUtcClock)
{
    struct Case
    {
        const char* what;
        DeviceClock current;  // seconds, gmtOffset, dstOffset
        std::tm entered;
        juce::int64 utc;
        int gmtOffset;
    };
    // 2025-06-04 10:15:00 UTC, and the same instant's wall clock in each zone.
    const auto now = (juce::uint32) utc (2025, 6, 4, 10, 15, 0);
    const Case cases[] = {
        { "UTC-5, an hour later", { now, 18000, 0 }, fields (2025, 6, 4, 6, 15, 0), now, 14400 },
        { "UTC-5, two hours earlier", { now, 18000, 0 }, fields (2025, 6, 4, 3, 15, 0), now, 25200 },
        { "UTC+9, an hour earlier", { now, -32400, 0 }, fields (2025, 6, 4, 18, 15, 0), now, -28800 },
        { "UTC+1, an hour later", { now, -3600, 0 }, fields (2025, 6, 4, 12, 15, 0), now, -7200 },
        { "UTC+0 into UTC+3", { now, 0, 0 }, fields (2025, 6, 4, 13, 15, 0), now, -10800 },
        { "UTC+1 in summer time, back to winter time", { now, -3600, 3600 }, fields (2025, 6, 4, 11, 15, 0), now, 0 },
        { "UTC-8 in summer time, an hour later", { now, 28800, 3600 }, fields (2025, 6, 4, 4, 15, 0), now, 25200 },
        { "UTC+13, a day later", { now, -46800, 0 }, fields (2025, 6, 5, 23, 15, 0), now + 86400, -46800 },
        { "UTC+5:30, minutes only", { now, -19800, 0 }, fields (2025, 6, 4, 15, 55, 30), now + 10 * 60 + 30, -19800 },
        { "UTC-5 to midnight and the next day", { now, 18000, 0 }, fields (2025, 6, 5, 0, 15, 0), now + 86400, 36000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = ManualClockEntry::apply (c.current, c.entered);
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ ((juce::int64) result->seconds, c.utc);
        EXPECT_EQ (result->gmtOffset, c.gmtOffset);
        EXPECT_EQ (result->dstOffset, c.current.dstOffset);
        const auto shown = gmTime ((std::time_t) ManualClockEntry::localSeconds (*result));
        ASSERT_TRUE (shown.has_value());
        EXPECT_EQ (shown->tm_year, c.entered.tm_year);
        EXPECT_EQ (shown->tm_mon, c.entered.tm_mon);
        EXPECT_EQ (shown->tm_mday, c.entered.tm_mday);
        EXPECT_EQ (shown->tm_hour, c.entered.tm_hour);
        EXPECT_EQ (shown->tm_min, c.entered.tm_min);
        EXPECT_EQ (shown->tm_sec, c.entered.tm_sec);
        EXPECT_GE (result->gmtOffset - result->dstOffset, ManualClockEntry::eastmostOffset);
        EXPECT_LE (result->gmtOffset - result->dstOffset, ManualClockEntry::westmostOffset);
    }
}

// The watch's tab writes what the user entered through the same rule.
TEST_F (WristbandTabTest, TimeTabWritesAManualEntryToTheClockAttributes)
{
    plugIn();
    const auto now = (juce::uint32) utc (2025, 6, 4, 10, 15, 0);
    seed (Keys::clockAutoSet, false);
    seedUInt (Keys::clockTime, now);
    seedSInt (Keys::clockGmtOffset, -32400);
    seedSInt (Keys::clockDstOffset, 0);
    DeviceManager::getInstance()->getCurrentDevice()->setClockSetAutomatically (false);

    TimeTab tab (findTheme ("original"));
    tab.enter();
    ASSERT_TRUE (tab.getManualTimeButton().getToggleState());
    std::tm shown = tab.getEnteredTime();
    EXPECT_EQ (shown.tm_hour, 19);
    tab.showTime (fields (2025, 6, 4, 18, 20, 0));
    tab.timeChanged();
    EXPECT_EQ (sint (Keys::clockGmtOffset), -28800);
    EXPECT_EQ (uint (Keys::clockTime), now + 5 * 60);
    tab.exit();
}

// Showing the tab shows the device's 24-hour choice; it writes nothing that the user did not
// change. A click on the box writes it.
TEST_F (WristbandTabTest, TimeTabsShowTheTwentyFourHourChoiceWithoutWritingIt)
{
    plugIn();
    seed (Keys::clock24HourMode, true);
    TorvaneTimeTab band (findTheme ("torvane"));
    TimeTab watch (findTheme ("original"));
    for (ClockTab* tab : { (ClockTab*) &band, (ClockTab*) &watch })
    {
        tab->enter();
        EXPECT_TRUE (tab->getTwentyFourHourBox().getToggleState());
        EXPECT_TRUE (tab->getTimeField().is24HourMode());
        EXPECT_FALSE (written (Keys::clock24HourMode));
        EXPECT_FALSE (written (Keys::clockTime));
        tab->exit();
    }
    band.getTwentyFourHourBox().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_TRUE (written (Keys::clock24HourMode));
    bool on = true;
    fake->getAttributeAsBoolean (Keys::clock24HourMode, &on);
    EXPECT_FALSE (on);
}

// The field on the computer shows the clock its user reads: 24 hours in the languages whose
// catalogues have no AM and PM of their own, whatever the device shows; the box stays the
// device's choice and is not written.
TEST_F (WristbandTabTest, TimeTabsShowTheClockOfTheUsersLanguage)
{
    struct LanguageReset
    {
        ~LanguageReset() { VornLocale::initGettext (0); }
    } languageReset;
    const struct
    {
        const char* code;
        bool twentyFourHours;
    } languages[] = { { "en", false }, { "de", true }, { "ru", true }, { "fr", true }, { "pl", true },
                      { "pt_BR", true }, { "es", false }, { "ja", false }, { "ko", false }, { "zh_CN", false } };

    plugIn();
    seed (Keys::clock24HourMode, false);
    const auto& table = VornLocale::getLanguageTable();
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        const auto row = std::find_if (table.begin(), table.end(), [&] (const LanguageRow& r) { return juce::String (r.code) == language.code; });
        ASSERT_NE (row, table.end());
        VornLocale::initGettext ((int) (row - table.begin()));
        TorvaneTimeTab band (findTheme ("torvane"));
        TimeTab watch (findTheme ("original"));
        for (ClockTab* tab : { (ClockTab*) &band, (ClockTab*) &watch })
        {
            tab->enter();
            EXPECT_EQ (tab->getTimeField().is24HourMode(), language.twentyFourHours);
            EXPECT_EQ (tab->getTimeField().getAmPmCell().isVisible(), ! language.twentyFourHours);
            EXPECT_FALSE (tab->getTwentyFourHourBox().getToggleState());
            tab->exit();
        }
        EXPECT_FALSE (written (Keys::clock24HourMode));
    }
}

// Choosing to set the clock by hand changes the choice and nothing else: the computer-time
// button that the click turns off must not set the clock from the computer on its way out.
TEST_F (WristbandTabTest, ChoosingManualSettingLeavesTheClockAlone)
{
    plugIn();
    seedUInt (Keys::clockTime, (juce::uint32) utc (2025, 6, 4, 10, 15, 0));
    seedSInt (Keys::clockGmtOffset, 0);
    seedSInt (Keys::clockDstOffset, 0);
    auto device = DeviceManager::getInstance()->getCurrentDevice();
    device->setClockSetAutomatically (true);
    TorvaneTimeTab band (findTheme ("torvane"));
    TimeTab watch (findTheme ("original"));
    for (ClockTab* tab : { (ClockTab*) &band, (ClockTab*) &watch })
    {
        device->setClockSetAutomatically (true);
        tab->enter();
        ASSERT_TRUE (tab->getComputerTimeButton().getToggleState());
        tab->getManualTimeButton().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_TRUE (tab->getManualTimeButton().getToggleState());
        EXPECT_FALSE (device->isClockSetAutomatically());
        EXPECT_FALSE (written (Keys::clockTime));
        EXPECT_FALSE (written (Keys::clockGmtOffset));
        tab->exit();
    }
}

// Set by hand, the device's clock runs on in the fields from what the device last said, and
// so does a clock the user just entered once the tab is shown again: a device's attributes
// hold its clock as it was read, which does not run by itself.
TEST_F (WristbandTabTest, TimeTabsRunTheDeviceClockWhileItIsSetByHand)
{
    plugIn();
    const auto read = (juce::uint32) utc (2025, 6, 4, 10, 15, 0);
    DeviceManager::getInstance()->getCurrentDevice()->setClockSetAutomatically (false);
    TorvaneTimeTab band (findTheme ("torvane"));
    TimeTab watch (findTheme ("original"));
    const auto shownSeconds = [] (ClockTab& tab) {
        const auto shown = tab.getEnteredTime();
        return utc (shown.tm_year + 1900, shown.tm_mon + 1, shown.tm_mday, shown.tm_hour, shown.tm_min, shown.tm_sec);
    };
    for (ClockTab* tab : { (ClockTab*) &band, (ClockTab*) &watch })
    {
        SCOPED_TRACE (tab == &band ? "band" : "watch");
        seedUInt (Keys::clockTime, read);
        seedSInt (Keys::clockGmtOffset, 0);
        seedSInt (Keys::clockDstOffset, 0);
        tab->enter();
        const juce::int64 first = shownSeconds (*tab);
        EXPECT_LE (std::llabs (first - read), 1);
        EXPECT_TRUE (waitUntil ([&] { return shownSeconds (*tab) > first; }, 10000, 20, true)) << "the clock stands still";
        EXPECT_LE (shownSeconds (*tab) - read, 60);

        // An entry sets the clock; shown again, the fields run on from it.
        tab->showTime (fields (2025, 6, 4, 10, 40, 0));
        tab->timeChanged();
        tab->exit();
        tab->enter();
        const juce::int64 entered = utc (2025, 6, 4, 10, 40, 0);
        EXPECT_GE (shownSeconds (*tab), entered);
        EXPECT_TRUE (waitUntil ([&] { return shownSeconds (*tab) > entered; }, 10000, 20, true)) << "the entered clock stands still";
        tab->exit();
    }
}

// The band's clock is set in the computer's zone with the daylight saving of the entered
// date, whatever today's is, so the band's UTC clock is right on both sides of a change.
TEST_F (WristbandTabTest, BandTimeTabReadsAnEntryInTheComputersZone)
{
    struct Case
    {
        const char* zone;
        std::tm entered;
        juce::int64 utc;
        int gmtOffset, dstOffset;
    };
    const Case cases[] = {
        { "Europe/Berlin", fields (2025, 7, 1, 12, 0, 0), utc (2025, 7, 1, 10, 0, 0), -3600, 3600 },
        { "Europe/Berlin", fields (2025, 12, 1, 12, 0, 0), utc (2025, 12, 1, 11, 0, 0), -3600, 0 },
        { "America/New_York", fields (2025, 7, 1, 12, 0, 0), utc (2025, 7, 1, 16, 0, 0), 18000, 3600 },
        { "America/New_York", fields (2025, 12, 1, 12, 0, 0), utc (2025, 12, 1, 17, 0, 0), 18000, 0 },
        { "Asia/Tokyo", fields (2025, 7, 1, 12, 0, 0), utc (2025, 7, 1, 3, 0, 0), -32400, 0 },
        { "Australia/Sydney", fields (2025, 1, 15, 12, 0, 0), utc (2025, 1, 15, 1, 0, 0), -36000, 3600 },
    };
    plugIn();
    DeviceManager::getInstance()->getCurrentDevice()->setClockSetAutomatically (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zone) + " " + juce::String (c.entered.tm_mon + 1));
        ScopedZone zone (c.zone);
        TorvaneTimeTab tab (findTheme ("torvane"));
        tab.enter();
        tab.showTime (c.entered);
        tab.timeChanged();
        EXPECT_EQ ((juce::int64) uint (Keys::clockTime), c.utc);
        EXPECT_EQ (sint (Keys::clockGmtOffset), c.gmtOffset);
        EXPECT_EQ (sint (Keys::clockDstOffset), c.dstOffset);
        tab.exit();
    }
}

namespace
{
/** The band's time tab on a computer whose clock stands in a chosen year. */
class TorvaneTimeTabInYear : public TorvaneTimeTab
{
public:
    explicit TorvaneTimeTabInYear (int year) : TorvaneTimeTab (findTheme ("torvane")), m_year (year) {}

protected:
    int entryWindowYear() const override { return m_year; }

private:
    int m_year;
};
} // namespace

// A band's clock holds the years 2000 to 2062 only: an entry outside them is dropped without
// writing even when it lies within 20 years of the computer's year, and the first and last of
// them are taken.
TEST_F (WristbandTabTest, BandTimeTabTakesOnlyYears2000To2062)
{
    const struct
    {
        int computerYear, enteredYear;
        bool taken;
    } cases[] = {
        { 2010, 1999, false },
        { 2010, 2000, true },
        { 2050, 2062, true },
        { 2050, 2063, false },
        { 2026, 2047, false },  // the 20-year window still stands inside the band's years
    };
    plugIn();
    DeviceManager::getInstance()->getCurrentDevice()->setClockSetAutomatically (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.computerYear) + " " + juce::String (c.enteredYear));
        seedUInt (Keys::clockTime, 1000);
        TorvaneTimeTabInYear tab (c.computerYear);
        tab.enter();
        tab.showTime (fields (c.enteredYear, 6, 15, 12, 0, 0));
        tab.timeChanged();
        EXPECT_EQ (written (Keys::clockTime), c.taken);
        if (c.taken)
        {
            EXPECT_EQ (gmTime ((std::time_t) uint (Keys::clockTime)).value_or (std::tm {}).tm_year + 1900, c.enteredYear);
        }
        tab.exit();
    }
}
} // namespace Linkora::Test
