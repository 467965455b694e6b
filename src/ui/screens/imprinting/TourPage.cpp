#include "TourPage.h"
#include "ImprintingScreen.h"

#include "core/Language.h"
#include "core/VornLocale.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
namespace
{
/** The wristband theme's body area, for a screen without a theme. */
constexpr int wristbandBodyWidth = 573;
/** Where the body area starts in the window (below the header). */
constexpr int bodyOriginY = 60;
constexpr int fullyChargedAbove = 90;
constexpr unsigned int imprintComplete = 100;

bool isJapanese() { return VornLocale::getLocaleName().equalsIgnoreCase ("ja"); }
} // namespace

juce::Point<int> TourPage::nextButtonPosition (int bodyWidth, int originY, juce::Point<int> size)
{
    return { bodyWidth - size.x - 25, originY - size.y + 2 };
}

juce::Point<int> TourPage::backButtonPosition (int originY, juce::Point<int> size)
{
    return { 49, originY - size.y + 2 };
}

TourPage::TourPage (ImprintingScreen& owner, const char* headerKey) : ImprintingPage (owner)
{
    m_back = std::make_unique<TourButton> ("back", "tv_tour_back_btn_up_png", "tv_tour_back_btn_down_png", "tv_tour_back_btn_up_png");
    m_nextButton = std::make_unique<TourButton> ("next", "tv_tour_next_btn_up_png", "tv_tour_next_btn_down_png", "tv_tour_next_btn_up_png");
    const juce::Point<int> size (m_back->getWidth(), m_back->getHeight());
    m_back->setTopLeftPosition (backButtonPosition (bodyOriginY, size));
    m_nextButton->setTopLeftPosition (nextButtonPosition (getBodyAreaWidth(), bodyOriginY, size));
    m_back->addListener (this);
    m_nextButton->addListener (this);
    addChildComponent (*m_back);
    addChildComponent (*m_nextButton);

    // The header fills the room between the arrows, on their centre line.
    m_header = std::make_unique<juce::Label> ("header", translate (headerKey));
    addAndMakeVisible (*m_header);
    placeHeader (m_back->getRight(), m_nextButton->getX());
}

void TourPage::placeHeader (int left, int right)
{
    const juce::String text = m_header->getText();
    // Japanese ideographs fill nearly their whole font height, Latin capitals about two
    // thirds of it: a lower limit keeps the heading as tall as the English one, well above
    // the page's body text (20 pixels of ink), where 20 would leave it just under the body.
    const auto font = VornFonts::fitFontLimited (VornFonts::getFont (11, false, 42.0f), text, right - left,
                                                 isJapanese() ? 28.0f : 38.0f, 0);
    const auto made = ImprintingScreen::createLabel ("header", text, font, juce::Colour (51, 51, 51), juce::Justification::centred);
    m_header->setFont (made->getFont());
    m_header->setBorderSize (made->getBorderSize());
    m_header->setColour (juce::Label::textColourId, juce::Colour (51, 51, 51));
    m_header->setJustificationType (juce::Justification::centred);
    m_header->setSize (made->getWidth(), made->getHeight());
    m_header->setCentrePosition ((left + right) / 2, m_back->getBounds().getCentreY());
}

TourPage::~TourPage() = default;

int TourPage::getBodyAreaWidth() const
{
    const auto* theme = m_owner.getTheme();
    return theme != nullptr ? theme->getBodyBounds().getWidth() : wristbandBodyWidth;
}

void TourPage::setPreviousPage (TourPage* page)
{
    m_previous = page;
    m_back->setVisible (page != nullptr);
}

void TourPage::setNextPage (TourPage* page)
{
    m_next = page;
    m_nextButton->setVisible (page != nullptr);
}

void TourPage::update (Device& device)
{
    const unsigned int state = device.getAttributeAsUInteger (Keys::imprintState, 0);
    const int percent = m_owner.getImprintBatteryPercent();
    if (state == imprintComplete && percent > fullyChargedAbove)
        m_owner.showChargeStatus (translate ("TVImprint::fully-charged"), 1.0f, false);
    else
        m_owner.showChargeStatus (translate ("TVImprint::%d percent-charged").replace ("%d", juce::String (percent)),
                                  (float) percent / 100.0f, true);
}

void TourPage::pageShown()
{
    if (auto device = getScreenHost().getAttachedDevice())
        update (*device);
    m_back->toFront (false);
    m_nextButton->toFront (false);
}

void TourPage::buttonClicked (juce::Button* button)
{
    if (button == m_back.get() && m_previous != nullptr)
        m_owner.showPage (m_previous);
    else if (button == m_nextButton.get() && m_next != nullptr)
        m_owner.showPage (m_next);
}
} // namespace Linkora
