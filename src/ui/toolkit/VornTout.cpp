#include "VornTout.h"

#include "SkinPainting.h"
#include "VornTheme.h"

namespace Linkora
{
namespace
{
const juce::Colour textColour (89, 89, 89);
constexpr const char* arrowImage = "tv_tooltip_arrow_png";
} // namespace

VornTout::VornTout (const juce::String& text, const VornTheme& theme)
    : m_width (skinImage ("tv_tooltip_top_png").getWidth()), m_text (text), m_font (*theme.themeFont13()), m_theme (theme)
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
    return area.reduced (textInset);
}

void VornTout::paint (juce::Graphics& g)
{
    TooltipPlacement placement;
    placement.x = getX();
    placement.y = getY();
    placement.arrowOffset = m_arrowOffset;
    placement.arrowBelow = m_arrowFlipped;
    m_theme.paintTooltip (*this, g, placement);

    juce::AttributedString attributed (m_text);
    attributed.setFont (m_font);
    attributed.setColour (textColour);
    juce::TextLayout layout;
    const auto area = getTextArea().toFloat();
    layout.createLayout (attributed, juce::jmax (1.0f, area.getWidth()));
    layout.draw (g, area);
}
} // namespace Linkora
