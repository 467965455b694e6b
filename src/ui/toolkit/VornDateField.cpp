/*
 * Lays out month, day and year cells in the user's order and keeps the day within the month. Both
 * setDate and the row's cellsChanged hook end in applyDayLimit, which reads the month and year
 * cells to limit the day cell.
 */
#include "VornDateField.h"
#include "core/VornLocale.h"

namespace Linkora
{
VornDateField::VornDateField (const VornTheme* theme, const juce::String& dateOrder, int firstYear, int lastYear)
    : VornSpinFieldRow ("date-field", theme, "date"),
      m_month (theme, "month-field", 2, 1, 1, 12, true, true),
      m_day (theme, "day-field", 2, 10, 1, 31, true, true),
      m_year (theme, "year-field", 4, firstYear, firstYear, lastYear, false, false)
{
    const juce::String separator = VornLocale::getDateFormatPattern();
    m_slash1 = makeLabel ("date-slash-1", separator);
    m_slash2 = makeLabel ("date-slash-2", separator);

    std::vector<Part> parts;
    const juce::String order = dateOrder.toLowerCase();
    // "dmy" gives day, slash, month, slash, year. A missing letter counts as month, so each cell
    // appears once only if the order names all three.
    for (int i = 0; i < 3; ++i)
    {
        const juce::juce_wchar letter = i < order.length() ? order[i] : 0;
        parts.push_back ({ letter == 'y' ? &m_year : letter == 'd' ? &m_day : static_cast<juce::Component*> (&m_month) });
        if (i < 2)
            parts.push_back ({ i == 0 ? m_slash1.get() : m_slash2.get() });
    }
    buildRow (std::move (parts), { &m_month, &m_day, &m_year });
}

int VornDateField::daysInMonth (int month, int year)
{
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return 30;
    if (month == 2)
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    return 31;
}

void VornDateField::setDate (const std::tm& date)
{
    // std::tm counts months from 0 and years from 1900: tm_mon 1 with tm_year 124 is February
    // 2024.
    m_month.setValue (date.tm_mon + 1);
    m_day.setValue (date.tm_mday);
    m_year.setValue (date.tm_year + 1900);
    applyDayLimit();
}

void VornDateField::applyDayLimit()
{
    const int last = daysInMonth (m_month.getValue(), m_year.getValue());
    // Going from 31 January to February 2023 narrows the range to 1..28 and pulls the day back to
    // 28.
    m_day.setRange (1, last);
    if (m_day.getValue() > last)
        m_day.setValue (last);
}
} // namespace Linkora
