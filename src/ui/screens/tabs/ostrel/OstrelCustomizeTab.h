#pragma once

#include "ui/screens/tabs/torvane/TorvaneCustomizeTab.h"
#include "ui/toolkit/TimeChangedListener.h"

namespace Linkora
{
class HourSelector;

/**
    The second wristband's customize tab: the first band's (name, display loop, wrist) with
    the stars in the display loop, move reminders with the hours they sound in, the session
    light and 12- or 24-hour hour selectors. What it adds is written to the band as soon as
    the user changes it. Message thread.
*/
class OstrelCustomizeTab : public TorvaneCustomizeTab, public TimeChangedListener
{
public:
    static constexpr int starsStat = 6;

    explicit OstrelCustomizeTab (const VornTheme* theme);
    ~OstrelCustomizeTab() override;

    void deviceReady() override;
    void enter() override;
    void exit() override;
    void buttonClicked (juce::Button* button) override;
    bool isLoopCheckBox (juce::Button* button) const override;
    juce::String getLoopText() const override;
    void layoutControls() override;
    /** An hour selector changed: the span goes to the band as its hour mask. */
    void timeChanged() override;

    VornCheckBoxButton& getDisplayStarsBox() { return *m_displayStarsBox; }
    VornCheckBoxButton& getTwentyFourHourBox() { return *m_twentyFourHourBox; }
    VornRadioButton& getRemindersOn() { return *m_remindersOnButton; }
    VornRadioButton& getRemindersOff() { return *m_remindersOffButton; }
    VornRadioButton& getSessionLightOn() { return *m_sessionLightOnButton; }
    VornRadioButton& getSessionLightOff() { return *m_sessionLightOffButton; }
    HourSelector& getStartHourSelector() { return *m_startHourSelector; }
    HourSelector& getEndHourSelector() { return *m_endHourSelector; }

protected:
    bool showTipFor (juce::Component* info) override;
    bool hideTipFor (juce::Component* info) override;

private:
    VornCheckBoxButton* m_displayStarsBox = nullptr;
    VornCheckBoxButton* m_twentyFourHourBox = nullptr;
    juce::Label* m_moveRemindersLabel = nullptr;
    std::unique_ptr<VornInfoButton> m_moveRemindersInfo;
    VornRadioButton* m_remindersOnButton = nullptr;
    VornRadioButton* m_remindersOffButton = nullptr;
    std::unique_ptr<VornTout> m_remindersTooltip;
    std::unique_ptr<HourSelector> m_startHourSelector, m_endHourSelector;
    std::unique_ptr<juce::Label> m_toLabel;
    juce::Label* m_sessionLightLabel = nullptr;
    std::unique_ptr<VornInfoButton> m_sessionLightInfo;
    VornRadioButton* m_sessionLightOnButton = nullptr;
    VornRadioButton* m_sessionLightOffButton = nullptr;
    std::unique_ptr<VornTout> m_sessionLightTooltip;
    bool m_reminders24Hour = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelCustomizeTab)
};
} // namespace Linkora
