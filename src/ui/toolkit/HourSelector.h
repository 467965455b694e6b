#pragma once

#include "Selector.h"
#include "TimeChangedListener.h"

#include <ctime>

namespace Linkora
{
class VornTheme;
class HourSelector;

/** Told after every step of an hour selector. */
class HourSelectorListener
{
public:
    virtual ~HourSelectorListener() = default;
    virtual void hourSelectionChanged (HourSelector& selector) = 0;
};

/**
    A selector of an hour of the day, shown as "08 AM" on a 12-hour clock or "08:00" on a
    24-hour one; the item index is the hour (0..23) and stepping wraps round the day.
    Message thread only.
*/
class HourSelector : public Selector
{
public:
    HourSelector (const VornTheme* theme, bool twentyFourHours);

    void set24HourMode (bool twentyFourHours);
    bool is24HourMode() const { return m_24Hours; }

    /** Selects tm_hour. */
    void setTime (const std::tm& time);
    /** tm_hour from the selection; minutes, seconds and the summer-time flag 0. */
    void getTime (std::tm& time) const;

    void addListener (HourSelectorListener* listener) { m_listeners.add (listener); }
    void removeListener (HourSelectorListener* listener) { m_listeners.remove (listener); }
    /** Told of every hour the user selects; not null. */
    void addTimeListener (TimeChangedListener* listener) { m_timeListeners.add (listener); }
    void removeTimeListener (TimeChangedListener* listener) { m_timeListeners.remove (listener); }

    void spinnerUp (Spinner& spinner) override;
    void spinnerDown (Spinner& spinner) override;

    /** The item texts of one mode, hour 0 first. */
    static juce::StringArray hourTexts (bool twentyFourHours);

private:
    void notifyListeners();
    const SelectionItems& items (bool twentyFourHours) const { return twentyFourHours ? m_items24 : m_items12; }

    bool m_24Hours;
    std::vector<std::unique_ptr<SelectionItem>> m_owned;
    SelectionItems m_items12, m_items24;
    UniqueListeners<HourSelectorListener> m_listeners;
    UniqueListeners<TimeChangedListener> m_timeListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HourSelector)
};
} // namespace Linkora
