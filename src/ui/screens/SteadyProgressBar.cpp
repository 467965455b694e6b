#include "SteadyProgressBar.h"

namespace Linkora
{
SteadyProgressBar::SteadyProgressBar()
{
    // A child, so that the model is drawn with the look-and-feel this bar has.
    addChildComponent (m_model);
    m_model.setInterceptsMouseClicks (false, false);
    lookAndFeelChanged();
}

void SteadyProgressBar::setProgress (double fraction)
{
    const double value = juce::jlimit (0.0, 1.0, fraction);
    if (value == m_progress)
        return;
    m_progress = value;
    repaint();
}

void SteadyProgressBar::paint (juce::Graphics& g)
{
    // The stock bar's text: the rounded percentage.
    const juce::String text = juce::String (juce::roundToInt (m_progress * 100.0)) + "%";
    getLookAndFeel().drawProgressBar (g, m_model, getWidth(), getHeight(), m_progress, text);
}

void SteadyProgressBar::resized()
{
    // The look-and-feel takes the bar's shape from the model's bounds.
    m_model.setBounds (getLocalBounds());
}

void SteadyProgressBar::lookAndFeelChanged()
{
    setOpaque (getLookAndFeel().isProgressBarOpaque (m_model));
}
} // namespace Linkora
