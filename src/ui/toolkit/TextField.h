#pragma once

#include "Selector.h"
#include "SkinPainting.h"

namespace Linkora
{
/**
    A framed one-line text display (a selector's display): three-slice frame, the text
    centred in its area and cut with an ellipsis when too long, and an optional highlight
    band behind it. Message thread only.
*/
class TextField : public SelectorDisplay
{
public:
    TextField (const juce::String& text, const ThreeSlice& frame, const juce::Font& font, juce::Colour colour);

    juce::Font getFont() const override { return m_font; }
    void setTextAreaWidth (int width) override;
    void setText (const juce::String& text) override;
    juce::String getText() const { return m_text; }
    void setHighlighted (bool highlighted) override;
    bool isHighlighted() const override { return m_highlighted; }
    void setFont (const juce::Font& font) override;
    void setColour (juce::Colour colour) override;
    juce::Colour getColour() const override { return m_colour; }
    int getTextAreaWidth() const override;
    void setHorizontalMargin (int margin) override;
    int getHorizontalMargin() const override { return m_horizontalMargin; }
    void setVerticalMargin (int margin) override { m_verticalMargin = margin; }
    int getVerticalMargin() const override { return m_verticalMargin; }
    void setHighlightBandHeight (int height) override;

    void paint (juce::Graphics& g) override;

private:
    ThreeSlice m_frame;
    juce::String m_text;
    juce::Font m_font;
    juce::Colour m_colour;
    int m_horizontalMargin = 0, m_verticalMargin = 0;
    int m_bandHeight;
    bool m_highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextField)
};
} // namespace Linkora
