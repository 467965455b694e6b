#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A text wrapped at the component's width by the program's line-break rules, whose text,
    font, colour and justification change as the screen goes on (a header re-expressed in
    another unit, a refusal message). The owner sizes it: fitHeight makes it as tall as its
    text at its width. Message thread.
*/
class WrappedText : public juce::Component
{
public:
    WrappedText (const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Justification justification = juce::Justification::topLeft);
    ~WrappedText() override;

    void setText (const juce::String& text);
    const juce::String& getText() const { return m_text; }
    void setFont (const juce::Font& font);
    const juce::Font& getFont() const { return m_font; }
    void setColour (juce::Colour colour);
    juce::Colour getColour() const { return m_colour; }

    /** The height the text takes at a width. */
    int heightAt (int width) const;
    /** Sets the width and the height the text takes there. */
    void setWidthAndFitHeight (int width);
    /** The height the text takes at the present width. */
    void fitHeight() { setWidthAndFitHeight (getWidth()); }

    void paint (juce::Graphics& g) override;

private:
    juce::String m_text;
    juce::Font m_font;
    juce::Colour m_colour;
    juce::Justification m_justification;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedText)
};
} // namespace Linkora
