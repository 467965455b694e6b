/*
 * Wraps a text into the width the component already has and records the extent, leaving it to the
 * owner to read that and adjust the size. Setters store their value first and then lay out, so one
 * called on a hidden label takes effect when visibilityChanged runs the layout.
 */
#include "AutowrapLabel.h"
#include "Autowrap.h"

namespace Linkora
{
AutowrapLabel::AutowrapLabel (const juce::String& text, const juce::Font& font, juce::Colour colour)
    : m_text (text), m_font (font)
{
    setColour (juce::Label::textColourId, colour);
}

void AutowrapLabel::setText (const juce::String& text)
{
    m_text = text;
    relayout();
}

void AutowrapLabel::setFont (const juce::Font& font)
{
    m_font = font;
    relayout();
}

void AutowrapLabel::setJustification (int justification)
{
    m_justification = justification;
    relayout();
}

void AutowrapLabel::setLineHeight (int height)
{
    m_fixedLineHeight = height;
    relayout();
}

void AutowrapLabel::relayout()
{
    // While hidden, the laid-out sizes keep the values of the last layout, or 0 before the first.
    if (! isVisible())
        return;
    const auto extent = Autowrap::wrapText (*this, m_text, m_font, findColour (juce::Label::textColourId), m_justification,
                                            m_fixedLineHeight);
    m_lineHeight = extent.lineHeight;
    m_laidOutWidth = extent.right;
    m_laidOutHeight = extent.bottom;
}

void AutowrapLabel::resized() { relayout(); }
void AutowrapLabel::visibilityChanged() { relayout(); }

void AutowrapLabel::colourChanged()
{
    Autowrap::recolourLabels (*this, findColour (juce::Label::textColourId));
}
} // namespace Linkora
