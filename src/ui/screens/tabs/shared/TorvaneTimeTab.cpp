/*
 * Turns what ClockTab asks for into calls on a TorvaneDevice wrapped round the given device for
 * that one call. The band's clock is set either from the computer's time or from a typed date,
 * which is checked for its year, converted to UTC seconds and sent with its offsets.
 */
#include "TorvaneTimeTab.h"

#include "core/Log.h"
#include "core/TimeHelpers.h"
#include "devices/TorvaneDevice.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornDateField.h"
#include "ui/toolkit/VornTimeField.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneTimeTab";

namespace
{
/** 2000-01-01 and 2063-01-01, 00:00:00 UTC: the span a band's clock can take. */
constexpr juce::uint32 firstBandSecond = 946684800u;
// Exclusive bound; it is above 2147483647, so these seconds must stay unsigned.
constexpr juce::uint32 pastLastBandSecond = 2934835200u;
} // namespace

TorvaneTimeTab::TorvaneTimeTab (const VornTheme* theme)
    : ClockTab (theme, 0, juce::jmax (currentYear() - 20, firstBandYear), juce::jmin (currentYear() + 20, 2037))
{
    m_computerTimeButton->setTopLeftPosition (35, 39);
    m_manualTimeButton->setTopLeftPosition (35, 90);
    m_timeField->setTopLeftPosition (65, 128);
    m_dateField->setTopLeftPosition (245, 128);
    m_twentyFourHourBox->setTopLeftPosition (35, 202);
}

bool TorvaneTimeTab::ticksWithComputer() const { return ! m_manualTimeButton->getToggleState(); }

void TorvaneTimeTab::entering (Device& device, bool automatic)
{
    LK_LOG (LogDebug, "Auto Set Time = %d\n", automatic ? 1 : 0);
    const auto clock = TorvaneDevice (&device).getClock();
    LK_LOG (LogDebug, "band clock: time=%u, gmtOffset=%d, dstOffset=%d\n", clock.seconds, clock.gmtOffset, clock.dstOffset);
}

juce::int64 TorvaneTimeTab::deviceLocalTime (Device& device) { return TorvaneDevice (&device).getDeviceLocalTime(); }

void TorvaneTimeTab::followComputer (Device& device)
{
    DeviceClock clock;
    TorvaneDevice (&device).setLocalTime (clock);
    // Runs after setLocalTime because it tests what that call left in clock; it decides only the
    // log line.
    if (clock.seconds < firstBandSecond || clock.seconds >= pastLastBandSecond)
        LK_LOG (LogInfo, "Time was not set. Too far in the past or future.");
}

void TorvaneTimeTab::applyEntry (Device& device, const std::tm& entered)
{
    const int year = entered.tm_year + 1900;
    if (year < firstBandYear || year > lastBandYear)
        return;

    // Read in the computer's zone with the daylight saving in force on the entered date (not
    // today's), so that an entry across a change of daylight saving lands on the right hour.
    std::tm local = entered;
    local.tm_isdst = -1;
    // Also settles local.tm_isdst, which dstOffset reads below, so it has to run first.
    const std::time_t seconds = std::mktime (&local);

    DeviceClock clock;
    // mktime gives -1 when it fails, which the cast alone would turn into 4294967295.
    clock.seconds = seconds < 0 ? 0u : (juce::uint32) seconds;
    clock.gmtOffset = getTimezoneOffset();
    clock.dstOffset = local.tm_isdst > 0 ? 3600 : 0;
    LK_LOG (LogDebug, "setting time=%d, gmtOffset=%d, dstOffset=%d\n", (int) clock.seconds, clock.gmtOffset, clock.dstOffset);
    TorvaneDevice (&device).setClock (clock);
}

void TorvaneTimeTab::set24HourMode (Device& device, bool on) { TorvaneDevice (&device).set24HourMode (on); }
} // namespace Linkora
