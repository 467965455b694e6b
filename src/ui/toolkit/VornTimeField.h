#pragma once

#include "VornSpinFieldRow.h"

#include <ctime>

namespace Linkora
{
/**
    A time of day in spin cells: hours, minutes, seconds and, on a 12-hour clock, AM or PM.
    The cells wrap; every change is stored and told to the listener. Message thread only.
*/
class VornTimeField : public VornSpinFieldRow
{
public:
    explicit VornTimeField (const VornTheme* theme);

    /** Switches the clock, keeping the instant shown, and centres the visible parts. */
    void set24HourMode (bool twentyFourHours);
    bool is24HourMode() const { return m_24Hours; }

    void setTime (const std::tm& time);
    /** Writes seconds, minutes, the 24-hour hour and tm_isdst = 0; leaves the rest. */
    void getTime (std::tm& time) const;

    VornNumSpin& getHourCell() { return m_hour; }
    VornNumSpin& getMinuteCell() { return m_minute; }
    VornNumSpin& getSecondCell() { return m_second; }
    VornTxtSpin& getAmPmCell() { return m_ampm; }

private:
    void cellsChanged() override { getTime (m_time); }
    bool focusesFirstCellWhenEnabled() const override { return true; }

    VornNumSpin m_hour, m_minute, m_second;
    VornTxtSpin m_ampm;
    std::unique_ptr<juce::Label> m_colon1, m_colon2, m_space;
    std::tm m_time {};
    bool m_24Hours = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTimeField)
};
} // namespace Linkora
