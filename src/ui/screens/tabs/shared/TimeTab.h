#pragma once

#include "devices/TorvaneDevice.h"
#include "ui/screens/tabs/ClockTab.h"

namespace Linkora
{
/**
    The time tab of the sport watch and the shoe-sensor wrist unit: their clock attributes are
    written directly, which the device applies by itself. The controls are centred in the tab.
    Message thread.
*/
class TimeTab : public ClockTab
{
public:
    explicit TimeTab (const VornTheme* theme);

    /** The device's clock as its attributes hold it: the computer's time when it has none,
        daylight saving as 3600 s when only its flag is set. */
    static DeviceClock readClock (Device& device);

protected:
    juce::int64 deviceLocalTime (Device& device) override;
    void followComputer (Device& device) override;
    void applyEntry (Device& device, const std::tm& entered) override;
    void set24HourMode (Device& device, bool on) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeTab)
};
} // namespace Linkora
