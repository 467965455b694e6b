#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/** Plain grey text wrapped at a fixed width, as tall as the wrapped lines. Message thread. */
class MultilineTextComponent : public juce::Component
{
public:
    MultilineTextComponent (const juce::String& text, int width);
    ~MultilineTextComponent() override;

    const juce::String& getText() const { return m_text; }
    const juce::Font& getFont() const { return m_font; }
    /** A font of the owner's; the height follows the text wrapped in it. */
    void setFont (const juce::Font& font);
    void setTextColour (juce::Colour colour) { m_colour = colour; repaint(); }

    void paint (juce::Graphics& g) override;

private:
    juce::String m_text;
    juce::Font m_font;
    juce::Colour m_colour { 89, 89, 89 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultilineTextComponent)
};
} // namespace Linkora
