#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    The base of pop-ups that point at the control that opened them: a white rounded panel
    with a light-grey rim, a triangular pointer on its left or right side and a soft shadow
    of its own (rebuilt at every resize). Derived dialogs add their children inside the body.
    Message thread.
*/
class SpeechBubble : public juce::Component
{
public:
    static constexpr int borderWidth = 2;
    static constexpr int margin = 10;
    static constexpr float cornerSize = 10.0f;

    /** `pointerPosition` is the y of the pointer's centre line; 0 puts it at half the height. */
    SpeechBubble (bool pointerOnLeft, float pointerLength, float pointerBaseWidth, int pointerPosition);
    ~SpeechBubble() override;

    /** The rim's outline: the body and the pointer (also the shadow's shape). */
    juce::Path getOuterShape() const;
    /** The white inside: the outline brought in by the rim's width. */
    juce::Path getInnerShape() const;
    const juce::Image& getShadowImage() const { return m_shadow; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float pointerCentre() const;

    bool m_pointerOnLeft;
    float m_pointerLength, m_pointerBaseWidth;
    juce::Image m_shadow;
    int m_pointerPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeechBubble)
};
} // namespace Linkora
