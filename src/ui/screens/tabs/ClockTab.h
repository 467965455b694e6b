#pragma once

#include "LinkoraTab.h"
#include "ui/toolkit/TimeChangedListener.h"

#include <ctime>
#include <memory>
#include <optional>

namespace Linkora
{
class Device;
class VornCheckBoxButton;
class VornDateField;
class VornRadioButton;
class VornTimeField;

/**
    What the time tabs share: keep the device clock on the computer's time or set its date
    and time by hand, and show the time in 24-hour form or not. The fields run every 100 ms
    (the computer's time, or the device's while it is set by hand) until the user edits them.
    The tab keeps no device: every handler takes the one attached device and does nothing
    without one. A device family's tab says how its clock is read and set. Message thread.
*/
class ClockTab : public LinkoraTab, protected juce::Timer, public TimeChangedListener
{
public:
    static constexpr int tickMs = 100;

    /** The date field offers the years firstYear to lastYear. */
    ClockTab (const VornTheme* theme, int radioWidth, int firstYear, int lastYear);
    ~ClockTab() override;

    void enter() override;
    void exit() override;
    void buttonClicked (juce::Button* button) override;
    void timeChanged() override;

    VornRadioButton& getComputerTimeButton() { return *m_computerTimeButton; }
    VornRadioButton& getManualTimeButton() { return *m_manualTimeButton; }
    VornTimeField& getTimeField() { return *m_timeField; }
    VornDateField& getDateField() { return *m_dateField; }
    VornCheckBoxButton& getTwentyFourHourBox() { return *m_twentyFourHourBox; }

    /** The date and time the fields show, as calendar fields (tm_isdst -1). */
    std::tm getEnteredTime();
    /** Shows a time in both fields. */
    void showTime (const std::tm& time);

    /** The computer's current local time as calendar fields (zeros when it cannot be read). */
    static std::tm computerLocalTime();
    /** The current year of the computer's clock. */
    static int currentYear();

protected:
    /** The year an entry must lie within 20 years of: the computer's. */
    virtual int entryWindowYear() const { return currentYear(); }
    /** The device's wall-clock time in seconds counted as if it were UTC. */
    virtual juce::int64 deviceLocalTime (Device& device) = 0;
    /** The user chose the computer's time: set the device clock from the computer. */
    virtual void followComputer (Device& device) = 0;
    /** The user entered a date and time (tm_isdst -1): set the device clock to it. */
    virtual void applyEntry (Device& device, const std::tm& entered) = 0;
    /** Shows the time in 24-hour form on the device. */
    virtual void set24HourMode (Device& device, bool on) = 0;
    /** Whether the running fields show the computer's time rather than the device's. */
    virtual bool ticksWithComputer() const;
    /** Told when the tab is entered with a device, and whether that device keeps its clock
        on the computer's time (the band logs what it read). */
    virtual void entering (Device&, bool /*automatic*/) {}

    void timerCallback() override;
    /** The device's wall-clock time now (seconds counted as if it were UTC): its clock as
        last read, run on by the computer's clock since the tab first saw that reading. */
    juce::int64 runningDeviceTime (Device& device);
    /** Enables the fields for manual setting (their cells take the keyboard focus) or not. */
    void setFieldsEnabled (bool enabled);

    VornRadioButton* m_computerTimeButton = nullptr;
    VornRadioButton* m_manualTimeButton = nullptr;
    std::unique_ptr<VornTimeField> m_timeField;
    std::unique_ptr<VornDateField> m_dateField;
    VornCheckBoxButton* m_twentyFourHourBox = nullptr;
    /** While set, the running fields follow the computer even when manual setting is chosen
        (the user chose the computer's time since the tab was entered). */
    bool m_followHostClock = false;
    /** The device's clock as last read, and the computer's millisecond counter when the tab
        first saw that reading. */
    std::optional<juce::int64> m_clockReading;
    juce::uint32 m_clockReadingSeenMs = 0;

private:
    /** The time field's clock: 24 hours where the device shows them or the user's language
        reads no other. */
    void showFieldClock (bool deviceTwentyFourHours);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClockTab)
};
} // namespace Linkora
