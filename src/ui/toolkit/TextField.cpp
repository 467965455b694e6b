/*
 * Lays a text out between the two end images of a frame and paints frame, highlight and text in
 * that order. The width is made up of the text area, both margins and both ends; the height is the
 * left image's. Changing the text or font only repaints, so the field keeps its size.
 */
#include "TextField.h"

namespace Linkora
{
TextField::TextField (const juce::String& text, const ThreeSlice& frame, const juce::Font& font, juce::Colour colour)
    : SelectorDisplay ("text-field"), m_frame (frame), m_text (text), m_font (font), m_colour (colour),
      m_bandHeight (frame.left.getHeight())
{
    setSize (juce::roundToInt (font.getStringWidthFloat (text)) + frame.left.getWidth() + frame.right.getWidth(),
             frame.left.getHeight());
}

void TextField::setTextAreaWidth (int width)
{
    setSize (m_frame.left.getWidth() + 2 * m_horizontalMargin + width + m_frame.right.getWidth(), m_frame.left.getHeight());
}

int TextField::getTextAreaWidth() const
{
    return getWidth() - 2 * m_horizontalMargin - m_frame.left.getWidth() - m_frame.right.getWidth();
}

void TextField::setText (const juce::String& text)
{
    m_text = text;
    repaint();
}

void TextField::setHighlighted (bool highlighted)
{
    m_highlighted = highlighted;
    repaint();
}

void TextField::setFont (const juce::Font& font)
{
    m_font = font;
    repaint();
}

void TextField::setColour (juce::Colour colour)
{
    m_colour = colour;
    repaint();
}

void TextField::setHorizontalMargin (int margin)
{
    // Read before the margin changes, as the area is derived from the total width. Going from 0 to
    // 4 with an area of 100 keeps the 100 and widens the field by 8.
    const int area = getTextAreaWidth();
    m_horizontalMargin = margin;
    setTextAreaWidth (area);
}

void TextField::setHighlightBandHeight (int height)
{
    m_bandHeight = height;
    repaint();
}

void TextField::paint (juce::Graphics& g)
{
    paintThreeSlice (g, m_frame, getWidth(), getHeight());
    const int area = getTextAreaWidth();
    const int x = m_frame.left.getWidth() - 2 + m_horizontalMargin;
    const float fontHeight = m_font.getHeight();
    if (m_highlighted)
    {
        g.setColour (juce::Colour (204, 239, 255));
        // The band reaches 2 pixels past the text area on both sides. With no margins, a band and
        // field height of 30 and a 14-pixel font, it runs from 8 to 26, so its middle is 17, the
        // same as that of the text, which is set 2 pixels low below.
        g.fillRoundedRectangle ((float) x, ((float) (m_bandHeight - m_verticalMargin) - fontHeight) / 2.0f, (float) (area + 4),
                                fontHeight + 4.0f, 4.0f);
    }
    g.setFont (m_font);
    g.setColour (m_colour);
    g.drawText (m_text, juce::Rectangle<int> (x, m_verticalMargin + 2, area + m_horizontalMargin, getHeight() - 2 * m_verticalMargin),
                juce::Justification::centred, true);
}
} // namespace Linkora
