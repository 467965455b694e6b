/*
 * Gives a page its fixed size and paints the tours' background at its top left corner; without a
 * valid image nothing is painted.
 */
#include "ImprintingPage.h"
#include "ImprintingScreen.h"

#include "ui/toolkit/SkinPainting.h"

namespace Linkora
{
ImprintingPage::ImprintingPage (ImprintingScreen& owner) : m_owner (owner), m_background (skinImage ("tv_tours_bg_png"))
{
    JUCE_ASSERT_MESSAGE_THREAD
    setSize (ImprintingScreen::pageWidth, ImprintingScreen::pageHeight);
}

ImprintingPage::~ImprintingPage() = default;

void ImprintingPage::paint (juce::Graphics& g)
{
    if (m_background.isValid())
        drawSkinImage (g, m_background, 0, 0);
}
} // namespace Linkora
