#pragma once

#include "ui/screens/tabs/ClockTab.h"

namespace Linkora
{
/**
    The time tab of both wristband generations: the band's clock is set through its adapter,
    which sends the band its "time" command. The computer's time is set at once; a manual
    entry is read in the computer's own zone, with the daylight saving of the entered date.
    Only years 2000 to 2062 reach a band. Message thread.
*/
class TorvaneTimeTab : public ClockTab
{
public:
    static constexpr int firstBandYear = 2000, lastBandYear = 2062;

    explicit TorvaneTimeTab (const VornTheme* theme);

protected:
    juce::int64 deviceLocalTime (Device& device) override;
    void followComputer (Device& device) override;
    void applyEntry (Device& device, const std::tm& entered) override;
    void set24HourMode (Device& device, bool on) override;
    bool ticksWithComputer() const override;
    void entering (Device& device, bool automatic) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneTimeTab)
};
} // namespace Linkora
