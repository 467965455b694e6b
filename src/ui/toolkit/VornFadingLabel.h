#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A label whose text colour moves from a start colour to an end colour over durationMs,
    in hue, saturation, brightness and alpha (so a fade between two hues passes through the
    hues between them). Every tick counts as tickMs whatever the timer's real interval, so a
    busy message thread stretches the fade rather than skipping it. The owner sets the start
    colour itself when it shows the text. Message thread.
*/
class VornFadingLabel : public juce::Label, private juce::Timer
{
public:
    static constexpr int durationMs = 2500;
    static constexpr int tickMs = 10;

    VornFadingLabel (const juce::String& name, const juce::String& text, juce::Colour startColour, juce::Colour endColour);
    ~VornFadingLabel() override;

    /** Starts the fade from its beginning. */
    void startFade();
    bool isFading() const { return isTimerRunning(); }
    /** Stops any fade and shows the start colour, or the end colour. */
    void showStartColour();
    void showEndColour();
    /** Whether the text is drawn in the end colour (the fade has run, or showEndColour). */
    bool showsEndColour() const { return findColour (juce::Label::textColourId) == m_endColour; }

    /** One tick of the fade, as the timer takes it (tests take ticks themselves). */
    void tick();

    /** The colour at a fraction of the fade (below 0 counts as 0, 1 or more is the end). */
    static juce::Colour colourAt (juce::Colour start, juce::Colour end, float fraction);

private:
    void timerCallback() override { tick(); }

    juce::Colour m_startColour, m_endColour;
    int m_elapsedMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornFadingLabel)
};
} // namespace Linkora
