#pragma once

#include "VornSpinFieldRow.h"

#include <ctime>

namespace Linkora
{
/**
    A calendar date in spin cells (month, day, year) in the user's date order, separated by
    the user's date separator. The day never exceeds the length of the shown month; the
    owner reads the date from the three cells. Message thread only.
*/
class VornDateField : public VornSpinFieldRow
{
public:
    /** dateOrder: three letters such as "dmy"; y places the year, d the day, any other
        letter the month. */
    VornDateField (const VornTheme* theme, const juce::String& dateOrder, int firstYear, int lastYear);

    void setDate (const std::tm& date);

    VornNumSpin& getMonthCell() { return m_month; }
    VornNumSpin& getDayCell() { return m_day; }
    VornNumSpin& getYearCell() { return m_year; }

    /** The number of days of a month (1..12) in a year of the Gregorian calendar. */
    static int daysInMonth (int month, int year);

private:
    void cellsChanged() override { applyDayLimit(); }
    void applyDayLimit();

    VornNumSpin m_month, m_day, m_year;
    std::unique_ptr<juce::Label> m_slash1, m_slash2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornDateField)
};
} // namespace Linkora
