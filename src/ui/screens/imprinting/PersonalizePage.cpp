/*
 * Lays out a picture, a line of text and a link, and passes a click on the link to the screen's
 * launchVornNet. The positions are fixed once in the constructor from the measured texts.
 */
#include "PersonalizePage.h"
#include "ImprintingScreen.h"

#include "core/Language.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/VornFonts.h"

#include <cmath>

namespace Linkora
{
namespace
{
/** The part of the page the tours' background covers: texts centre on it. */
constexpr int shownWidth = 574;
// The width above is the page's 721 less the 147 by which the body is shifted right in a screen
// 721 wide: 574.
constexpr int shownHeight = 380;
} // namespace

PersonalizePage::PersonalizePage (ImprintingScreen& owner) : ImprintingPage (owner)
{
    m_band = std::make_unique<ImageComponent> (juce::Image());
    m_band->setImage ("tv_first_imprint_band_png");
    m_band->setTopLeftPosition ((shownWidth - m_band->getWidth()) / 2, 92);
    addAndMakeVisible (*m_band);

    const juce::String linkText = translate ("TVImprint::click-here.");
    const auto linkFont = VornFonts::fitFont (VornFonts::getFont (6, false, 18.0f), linkText);
    m_link = std::make_unique<VornLabelButton> (linkText, linkFont, juce::Colours::black, juce::Colour (102, 102, 102), true);
    m_link->setName ("click-here");
    // Rounded up with a little to spare, so that the text is not cut. The size has to be set
    // before the position, which is worked out from it.
    m_link->setSize ((int) std::ceil (linkFont.getStringWidthFloat (linkText)) + 2, juce::roundToInt (linkFont.getHeight()) + 1);
    // The link's bottom edge lies at 380 - 23 = 357, whatever the font's height.
    m_link->setTopLeftPosition ((shownWidth - m_link->getWidth()) / 2, shownHeight - 23 - m_link->getHeight());
    m_link->addListener (this);
    addAndMakeVisible (*m_link);

    const juce::String noPageText = translate ("TVImprint::Don't-see-web-page?");
    m_noPage = ImprintingScreen::createLabel ("nopage", noPageText, VornFonts::getFont (5, false, 18.0f),
                                              juce::Colour (102, 102, 102), juce::Justification::centred);
    // Stacked upwards from the link, 10 pixels above it, so the link must be placed first.
    m_noPage->setTopLeftPosition ((shownWidth - m_noPage->getWidth()) / 2, m_link->getY() - 10 - m_noPage->getHeight());
    addAndMakeVisible (*m_noPage);
}

PersonalizePage::~PersonalizePage() = default;

juce::Button& PersonalizePage::getLinkButton() const { return *m_link; }

void PersonalizePage::buttonClicked (juce::Button* button)
{
    if (button == m_link.get())
        m_owner.launchVornNet();
}
} // namespace Linkora
