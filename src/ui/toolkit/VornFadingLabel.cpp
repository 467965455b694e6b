/*
 * Drives the fade from a count of elapsed milliseconds: startFade resets it, tick advances it, and
 * colourAt turns the fraction into the label's text colour.
 */
#include "VornFadingLabel.h"

namespace Linkora
{
VornFadingLabel::VornFadingLabel (const juce::String& name, const juce::String& text, juce::Colour startColour,
                                  juce::Colour endColour)
    : juce::Label (name, text), m_startColour (startColour), m_endColour (endColour)
{
}

VornFadingLabel::~VornFadingLabel() { stopTimer(); }

void VornFadingLabel::startFade()
{
    // The text keeps its current colour until the first tick, at fraction 10 / 2500 = 0.004.
    m_elapsedMs = 0;
    startTimer (tickMs);
}

void VornFadingLabel::showStartColour()
{
    stopTimer();
    setColour (juce::Label::textColourId, m_startColour);
}

void VornFadingLabel::showEndColour()
{
    stopTimer();
    setColour (juce::Label::textColourId, m_endColour);
}

void VornFadingLabel::tick()
{
    m_elapsedMs += tickMs;
    const float fraction = (float) m_elapsedMs / (float) durationMs;
    // Reached on tick 250, which still sets the colour below.
    if (fraction >= 1.0f)
        stopTimer();
    setColour (juce::Label::textColourId, colourAt (m_startColour, m_endColour, fraction));
}

juce::Colour VornFadingLabel::colourAt (juce::Colour start, juce::Colour end, float fraction)
{
    // Returned unconverted, so showsEndColour's exact comparison cannot fail on HSV rounding.
    if (fraction >= 1.0f)
        return end;
    const float t = juce::jmax (0.0f, fraction);
    const auto mix = [t] (float from, float to) { return from + (to - from) * t; };
    // Hue is mixed linearly without wrapping: 0.9 to 0.1 passes through 0.5, not through red at 0.
    return juce::Colour::fromHSV (mix (start.getHue(), end.getHue()), mix (start.getSaturation(), end.getSaturation()),
                                  mix (start.getBrightness(), end.getBrightness()), mix (start.getFloatAlpha(), end.getFloatAlpha()));
}
} // namespace Linkora
