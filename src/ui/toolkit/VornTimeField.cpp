/*
 * Shows a time of day in spin cells and mirrors it in m_time. setTime turns a 24-hour tm into cell
 * values and getTime turns them back; cellsChanged uses getTime to store edits. set24HourMode
 * changes the mode, then feeds the stored time through setTime again.
 */
#include "VornTimeField.h"
#include "core/Language.h"

namespace Linkora
{
VornTimeField::VornTimeField (const VornTheme* theme)
    : VornSpinFieldRow ("time-field", theme, "time"),
      m_hour (theme, "hour-field", 2, 1, 1, 12, true, true),
      m_minute (theme, "minute-field", 2, 0, 0, 59, true, true),
      m_second (theme, "second-field", 2, 0, 0, 59, true, true),
      m_ampm (theme, "ampm-field", translate ("TimeOfDay::AM"), translate ("TimeOfDay::PM"))
{
    m_colon1 = makeLabel ("time-colon-1", ":");
    m_colon2 = makeLabel ("time-colon-2", ":");
    m_space = makeLabel ("time-space", " ");
    buildRow ({ { &m_hour }, { m_colon1.get() }, { &m_minute }, { m_colon2.get() }, { &m_second }, { m_space.get() }, { &m_ampm } },
              { &m_hour, &m_minute, &m_second, &m_ampm });
    // A zeroed tm means midnight, which a 12-hour cell shows as 12; hour 1 matches the cell's
    // lower bound.
    m_time.tm_hour = 1;
}

void VornTimeField::set24HourMode (bool twentyFourHours)
{
    m_24Hours = twentyFourHours;
    // setTime reads m_24Hours, so the flag has to change first.
    setTime (m_time);
    m_space->setVisible (! twentyFourHours);
    m_ampm.setVisible (! twentyFourHours);
    placeFrom ((getBackground().getWidth() - visiblePartsWidth()) / 2);
}

void VornTimeField::setTime (const std::tm& time)
{
    const int minimum = m_24Hours ? 0 : 1, maximum = m_24Hours ? 23 : 12;
    // The old value is pulled into the new range before the range changes: 17 becomes 12 on a
    // 12-hour clock. The real hour follows below.
    m_hour.setValue (juce::jlimit (minimum, maximum, m_hour.getValue()));
    m_hour.setRange (minimum, maximum);
    // On the 12-hour clock 0 shows as 12, 12 stays 12 and 15 shows as 3.
    if (m_24Hours)
        m_hour.setValue (time.tm_hour);
    else
        m_hour.setValue (time.tm_hour == 0 ? 12 : time.tm_hour > 12 ? time.tm_hour - 12 : time.tm_hour);
    m_minute.setValue (time.tm_min);
    m_second.setValue (time.tm_sec);
    m_ampm.setIndex (time.tm_hour >= 12 ? 1 : 0);
    m_time = time;
}

void VornTimeField::getTime (std::tm& time) const
{
    time.tm_sec = m_second.getValue();
    time.tm_min = m_minute.getValue();
    int hour = m_hour.getValue();
    if (! m_24Hours)
    {
        const bool pm = m_ampm.getIndex() == 1;
        // Twelve is the exception: 12 AM is 0 and 12 PM is 12, while 3 PM becomes 15.
        if (hour == 12)
            hour = pm ? 12 : 0;
        else if (pm)
            hour += 12;
    }
    time.tm_hour = hour;
    time.tm_isdst = 0;
}
} // namespace Linkora
