/*
 * Draws a tooltip bubble whose size, position and background come from the theme. The constructor
 * sizes it, placeAt stores the theme's arrow placement in the component, and paint hands that
 * state back to the theme before drawing the text over it.
 */
#include "VornTout.h"
#include "LineBreaks.h"

#include "SkinPainting.h"
#include "VornTheme.h"

namespace Linkora
{
namespace
{
const juce::Colour textColour (89, 89, 89);
constexpr const char* arrowImage = "tv_tooltip_arrow_png";
} // namespace

// The theme is kept by reference and must outlive the bubble; its tooltip font must exist, as it
// is dereferenced here.
VornTout::VornTout (const juce::String& text, const VornTheme& theme)
    : m_width (skinImage ("tv_tooltip_top_png").getWidth()), m_text (text), m_font (*theme.getTooltipFont()), m_theme (theme)
{
    setSize (m_width, 0);
    theme.sizeTooltip (*this, text);
}

VornTout::~VornTout() = default;

void VornTout::placeAt (juce::Point<int> anchor)
{
    const auto placement = m_theme.positionTooltip (*this, anchor);
    setTopLeftPosition (placement.x, placement.y);
    setArrowOffset (placement.arrowOffset);
    setArrowFlipped (placement.arrowBelow);
}

juce::Rectangle<int> VornTout::getTextArea() const
{
    // The arrow takes room at the edge it stands on.
    const int arrowHeight = skinImage (arrowImage).getHeight();
    auto area = getLocalBounds();
    if (m_arrowFlipped)
        area.removeFromBottom (arrowHeight);
    else
        area.removeFromTop (arrowHeight);
    // The inset comes off each side, so a 200 pixel wide bubble leaves 168 for text.
    return area.reduced (textInset);
}

void VornTout::paint (juce::Graphics& g)
{
    // Rebuilt from the component's present state, so arrow changes made through the setters after
    // placeAt are drawn too.
    TooltipPlacement placement;
    placement.x = getX();
    placement.y = getY();
    placement.arrowOffset = m_arrowOffset;
    placement.arrowBelow = m_arrowFlipped;
    m_theme.paintTooltip (*this, g, placement);

    g.setFont (m_font);
    g.setColour (textColour);
    const auto area = getTextArea();
    LineBreaks::drawWrappedText (g, m_text, area.getX(), area.getY() + (int) m_font.getAscent(), juce::jmax (1, area.getWidth()));
}
} // namespace Linkora
