/*
 * Draws one text wrapped to the component's width, and sets the height from the same font, text
 * and width that painting uses, so a font change measures again before it repaints.
 */
#include "MultilineTextComponent.h"

#include "LineBreaks.h"
#include "ThemeFonts.h"
#include "VornFonts.h"

namespace Linkora
{
MultilineTextComponent::MultilineTextComponent (const juce::String& text, int width)
    : m_text (text), m_font (*ThemeFonts::shared (ThemeFonts::Shared::gothamBook14a))
{
    setSize (width, (int) VornFonts::getWrappedTextHeight (m_font, text, (float) width));
}

MultilineTextComponent::~MultilineTextComponent() = default;

void MultilineTextComponent::setFont (const juce::Font& font)
{
    m_font = font;
    setSize (getWidth(), (int) VornFonts::getWrappedTextHeight (m_font, m_text, (float) getWidth()));
    repaint();
}

void MultilineTextComponent::paint (juce::Graphics& g)
{
    g.setFont (m_font);
    g.setColour (m_colour);
    // Height less descent is the ascent, so the first baseline sits one ascent below the top edge.
    LineBreaks::drawWrappedText (g, m_text, 0, (int) (m_font.getHeight() - m_font.getDescent()), getWidth());
}
} // namespace Linkora
