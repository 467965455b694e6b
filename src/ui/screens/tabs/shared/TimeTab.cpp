/*
 * Lays out the clock controls as one block and turns the clock screen's hooks into reads and
 * writes of device attributes. Reads pass through readClock, which fills in defaults; both the
 * displayed time and a manual entry start from it. A manual entry is combined with that clock by
 * ManualClockEntry and then stored as three separate attributes.
 */
#include "TimeTab.h"
#include "ManualClockEntry.h"

#include "core/Log.h"
#include "devices/AttributeKeys.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornDateField.h"
#include "ui/toolkit/VornTimeField.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TimeTab";

TimeTab::TimeTab (const VornTheme* theme) : ClockTab (theme, 400, currentYear() - 20, juce::jmin (currentYear() + 20, 2037))
{
    m_computerTimeButton->setTopLeftPosition (0, 0);
    const int h = m_computerTimeButton->getHeight();
    m_manualTimeButton->setTopLeftPosition (0, h + 19);
    // Both buttons count as h high: with h = 20 the fields start at 39 + 31 = 70.
    const int y = (h + 19) + (h + 11);
    m_timeField->setTopLeftPosition (20, y);
    m_dateField->setTopLeftPosition (m_timeField->getRight() + 24, y);
    m_twentyFourHourBox->setTopLeftPosition (0, y + m_dateField->getHeight() + 23);

    // The group sits centred across the tab and a little above the middle.
    int right = 0;
    // The controls were placed from x = 0, so the furthest right edge is the block's width.
    for (auto* child : getChildren())
        right = juce::jmax (right, child->getRight());
    const int span = m_twentyFourHourBox->getBottom() - m_computerTimeButton->getY();
    // With 200 pixels of spare height dy is 84, not 100.
    const int dx = (getWidth() - right) / 2, dy = (getHeight() - span) * 42 / 100;
    for (auto* child : getChildren())
        child->setTopLeftPosition (child->getPosition() + juce::Point<int> (dx, dy));
}

DeviceClock TimeTab::readClock (Device& device)
{
    DeviceClock clock;
    clock.seconds = device.getAttributeAsUInteger (Keys::clockTime, (juce::uint32) std::time (nullptr));
    clock.gmtOffset = device.getAttributeAsSInteger (Keys::clockGmtOffset, 0);
    const bool dstMode = device.getAttributeAsBoolean (Keys::clockDstMode, false);
    // A stored offset wins over the flag, which only picks the default.
    clock.dstOffset = device.getAttributeAsSInteger (Keys::clockDstOffset, dstMode ? 3600 : 0);
    return clock;
}

juce::int64 TimeTab::deviceLocalTime (Device& device)
{
    const auto clock = readClock (device);
    LK_LOG (LogDebug, "got time=%d, offset=%d, dst=%d\n", (int) clock.seconds, clock.gmtOffset, clock.dstOffset);
    return ManualClockEntry::localSeconds (clock);
}

void TimeTab::followComputer (Device& device) { device.setTimeFromHost (false); }

void TimeTab::applyEntry (Device& device, const std::tm& entered)
{
    // An empty result leaves all three attributes untouched.
    const auto clock = ManualClockEntry::apply (readClock (device), entered);
    if (! clock)
        return;
    device.setAttributeFromSInteger (Keys::clockGmtOffset, clock->gmtOffset);
    device.setAttributeFromUInteger (Keys::clockTime, clock->seconds);
    device.setAttributeFromSInteger (Keys::clockDstOffset, clock->dstOffset);
}

void TimeTab::set24HourMode (Device& device, bool on) { device.setAttributeFromBoolean (Keys::clock24HourMode, on); }
} // namespace Linkora
