/*
 * Draws wrapped text in one font and colour. Setters only store and repaint; they leave the bounds
 * alone, so after a change of text or font the owner must fit the height again. heightAt measures
 * and paint lays the glyphs out afresh each time.
 */
#include "WrappedText.h"

#include "LineBreaks.h"
#include "VornFonts.h"

#include <cmath>

namespace Linkora
{
WrappedText::WrappedText (const juce::String& text, const juce::Font& font, juce::Colour colour,
                          juce::Justification justification)
    : m_text (text), m_font (font), m_colour (colour), m_justification (justification)
{
    // Clicks pass through to whatever lies behind the text.
    setInterceptsMouseClicks (false, false);
}

WrappedText::~WrappedText() = default;

void WrappedText::setText (const juce::String& text)
{
    if (text == m_text)
        return;
    m_text = text;
    repaint();
}

void WrappedText::setFont (const juce::Font& font)
{
    m_font = font;
    repaint();
}

void WrappedText::setColour (juce::Colour colour)
{
    m_colour = colour;
    repaint();
}

int WrappedText::heightAt (int width) const
{
    if (m_text.isEmpty() || width <= 0)
        return 0;
    // Rounded up so that a fraction of a pixel is not cut off: 40.2 gives 41.
    return (int) std::ceil (VornFonts::getWrappedTextHeight (m_font, m_text, (float) width));
}

void WrappedText::setWidthAndFitHeight (int width)
{
    setSize (width, heightAt (width));
}

void WrappedText::paint (juce::Graphics& g)
{
    juce::GlyphArrangement glyphs;
    LineBreaks::addWrappedText (glyphs, m_font, m_text, 0.0f, m_font.getAscent(), (float) getWidth(),
                             m_justification.getOnlyHorizontalFlags() == 0 ? juce::Justification::left
                                                                           : m_justification.getOnlyHorizontalFlags());
    // Vertically centred text sits in the middle of a component taller than its lines.
    if (m_justification.testFlags (juce::Justification::verticallyCentred))
    {
        const auto box = glyphs.getBoundingBox (0, -1, true);
        // Subtracting the box's own top makes the centring exact: height 50 with a box 20 tall at
        // y 3 moves by 15 - 3 = 12, putting its top at 15.
        glyphs.moveRangeOfGlyphs (0, -1, 0.0f, ((float) getHeight() - box.getHeight()) / 2.0f - box.getY());
    }
    g.setColour (m_colour);
    glyphs.draw (g);
}
} // namespace Linkora
