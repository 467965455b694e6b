/*
 * Draws a page that holds only its caption, one left-aligned line near the top in the theme's
 * title colour and body font.
 */
#include "CaptionOnlyTab.h"
#include "core/Language.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
CaptionOnlyTab::CaptionOnlyTab (const VornTheme* theme, const juce::String& name, const juce::String& captionKey)
    : LinkoraTab (theme, name), m_captionKey (captionKey)
{
}

std::unique_ptr<LinkoraTab> CaptionOnlyTab::make (const VornTheme* theme, const TabEntry& entry)
{
    return std::make_unique<CaptionOnlyTab> (theme, entry.tabName, entry.captionKey);
}

void CaptionOnlyTab::paint (juce::Graphics& g)
{
    const juce::Font font = *getTheme().getBodyFont();
    g.setFont (font);
    g.setColour (getTheme().getTitleColour());
    // The cast truncates before the 4 is added, so a font height of 15.6 gives a strip 19 pixels
    // high.
    g.drawText (translate (m_captionKey.toRawUTF8()), getLocalBounds().reduced (24, 18).removeFromTop ((int) font.getHeight() + 4),
                juce::Justification::centredLeft, true);
}
} // namespace Linkora
