#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A progress bar that paints only when its value is set to a new one. juce::ProgressBar
    instead polls the variable it watches every 30 ms for as long as it is visible, and keeps
    repainting at that rate once the value reaches 1.0, which wakes an idle program for nothing.

    The look-and-feel draws it exactly as it draws the stock bar (shape, colours, percentage
    text), through a stock bar kept as a child that is never shown, so it never polls.
    Message thread.
*/
class SteadyProgressBar : public juce::Component
{
public:
    SteadyProgressBar();

    /** Shows `fraction` (0.0 to 1.0, limited to that range); an unchanged value paints nothing. */
    void setProgress (double fraction);
    double getProgress() const { return m_progress; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    double m_progress = 0.0;
    // The stock bar reads this variable only while visible, which it never is.
    double m_unusedWatchedValue = 0.0;
    juce::ProgressBar m_model { m_unusedWatchedValue };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SteadyProgressBar)
};
} // namespace Linkora
