/*
 * Lays out the tour's last page and holds back its closing button until the owner reports both a
 * finished imprint and enough charge. The constructor places things in a chain: the button is
 * sized from its caption, set against the next arrow's bounds, and then limits the header. Each
 * update looks at the owner's state again until the button is enabled, and a click on it closes
 * the owner.
 */
#include "HelpPage.h"
#include "ImprintingScreen.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/VornLocale.h"
#include "ui/screens/Help.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LineWithLink.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/SkinPainting.h"
#include "ui/toolkit/VornFonts.h"

#include <cmath>
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneImprintingScreen";

namespace
{
/** The wristband theme's text of a button that cannot be pressed yet. */
const juce::Colour disabledText (197, 197, 197);
constexpr unsigned int imprintComplete = 100;

// Japanese text starts from a smaller font size on this page, 12 instead of 20 for the button and
// 14 instead of 20 for the line with the link.
bool isJapanese() { return VornLocale::getLocaleName().equalsIgnoreCase ("ja"); }

} // namespace

HelpPage::HelpPage (ImprintingScreen& owner) : TourPage (owner, "TVImprint-Help::header")
{
    const juce::String caption = translate ("TVImprint-Help::end-of-tour");
    const auto font = VornFonts::fitFontLimited (VornFonts::getFont (11, false, isJapanese() ? 12.0f : 20.0f), caption, 86, 38.0f, 0);
    ThreeSlice slices { skinImage ("tv_tour_customize_button_left_png"), skinImage ("tv_tour_customize_button_ctr_png"),
                        skinImage ("tv_tour_customize_button_right_png") };
    m_endOfTour = std::make_unique<VornSimplePushButton> (caption, font, slices, slices);
    m_endOfTour->setName ("end-of-tour");
    const int ends = slices.left.getWidth() + slices.right.getWidth();
    // The caption's width is rounded up so that its last fraction of a pixel is not cut: ends of
    // 20 and a caption of 85.3 give 106. The height is at least 38, more if the centre slice is
    // taller.
    m_endOfTour->setSize (ends + (int) std::ceil (font.getStringWidthFloat (caption)), juce::jmax (38, slices.centre.getHeight()));
    // Right-aligned 14 pixels inside where the next arrow would be, on its centre line.
    const auto& next = getNextButton();
    // The size must be final by now, as both coordinates are worked out from it. With the arrow's
    // right edge at 540 and a width of 106, the button runs from 420 to 526.
    m_endOfTour->setTopLeftPosition (next.getRight() - 14 - m_endOfTour->getWidth(),
                                     next.getBounds().getCentreY() - m_endOfTour->getHeight() / 2);
    // The button stands where the next arrow would: the header keeps to the room left of it.
    placeHeader (getBackButton().getRight(), m_endOfTour->getX() - 8);
    m_endOfTour->setColour (juce::Label::textColourId, disabledText);
    // It starts disabled and grey; update() changes the colour and the enabled state together, so
    // the look matches what a click can do.
    m_endOfTour->setEnabled (false);
    m_endOfTour->addListener (this);
    addAndMakeVisible (*m_endOfTour);

    m_support = std::make_unique<ImageComponent> (juce::Image());
    m_support->setImage ("tv_tour_support_png");
    m_support->setTopLeftPosition (81, 92);
    addAndMakeVisible (*m_support);

    const auto lineFont = VornFonts::fitFontLimited (VornFonts::getFont (5, false, isJapanese() ? 14.0f : 20.0f),
                                                     translate ("TVImprint-Help::linkText"), 1000, 40.0f, 0);
    m_helpLine = std::make_unique<LineWithLink> ("tour-help-page", textAroundLink ("TVImprint-Help::linkFirstString", translate ("TVImprint-Help::linkFirstString")),
                                                 textAroundLink ("TVImprint-Help::linkLastString", translate ("TVImprint-Help::linkLastString")), lineFont,
                                                 juce::Colour (51, 51, 51), VornLocale::getWordSeparator(), Help::generalPage() + "/",
                                                 translate ("TVImprint-Help::linkText"), lineFont, VornLookAndFeel::colourTextGrey,
                                                 juce::Colour (51, 51, 51));
    const int lineX = m_support->getRight() + 24;
    // The line takes the width left beside the picture, less a margin of 30, so a wider picture
    // narrows it.
    m_helpLine->setBounds (lineX, 92 + 20, getBodyAreaWidth() - lineX - 30, 120);
    addAndMakeVisible (*m_helpLine);
}

HelpPage::~HelpPage() = default;

// A translation equal to its own key counts as no text. A language that needs no words on one side
// of the link then shows nothing there, not the raw key.
juce::String HelpPage::textAroundLink (const char* key, const juce::String& translation)
{
    return translation == juce::String (key) ? juce::String() : translation;
}

juce::Button& HelpPage::getEndOfTourButton() const { return *m_endOfTour; }

void HelpPage::update (Device& device)
{
    // The base's update comes before the early returns below, so the rest of the page is still
    // refreshed once the button is enabled.
    TourPage::update (device);
    if (m_endOfTour->isEnabled())
        return;
    // Once the band may go, the button stays: a charge reading that dips does not take it back.
    if (m_owner.getImprintingState() < imprintComplete)
        return;
    const int percent = m_owner.getImprintBatteryPercent();
    // A charge exactly at the limit is enough. Both conditions must hold in the same update; a
    // full battery does not help while the imprint state is below 100.
    if (percent < leastPercentToFinish)
        return;
    LK_LOG (LogDebug, "end of tour enabled at %d%% charge\n", percent);
    m_endOfTour->setColour (juce::Label::textColourId, VornLookAndFeel::colourTextGrey);
    m_endOfTour->setEnabled (true);
    m_endOfTour->repaint();
}

void HelpPage::buttonClicked (juce::Button* button)
{
    if (button == m_endOfTour.get())
    {
        LK_LOG (LogInfo, "end of tour: the set-up screen goes\n");
        // Disabled before closing, so that a further click cannot ask the owner to close again.
        m_endOfTour->setEnabled (false);
        m_owner.close();
        return;
    }
    // Clicks on other buttons belong to the base; the end button returns above and does not get
    // there.
    TourPage::buttonClicked (button);
}
} // namespace Linkora
