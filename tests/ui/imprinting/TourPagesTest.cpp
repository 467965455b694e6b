// The set-up screen's frame and the first band's tour: which page shows, the arrows between
// the pages, the charge in the status line, when END OF TOUR may be pressed, and the help line
// of a language that has no text around its link.

#include "ImprintingTestSupport.h"
#include "../UiTestSupport.h"
#include "core/Language.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/imprinting/CarePage.h"
#include "ui/screens/imprinting/HelpPage.h"
#include "ui/screens/imprinting/ImprintingScreen.h"
#include "ui/screens/imprinting/WelcomePage.h"
#include "ui/toolkit/LineWithLink.h"
#include "ui/toolkit/VornLookAndFeel.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
/** A frame whose state and charge the test sets, noting what the pages show. */
struct TourScreen : ImprintingScreen
{
    TourScreen() : ImprintingScreen ("tv_tours_bg_png")
    {
        auto w = std::make_unique<WelcomePage> (*this);
        auto c = std::make_unique<CarePage> (*this);
        auto h = std::make_unique<HelpPage> (*this);
        w->setNextPage (c.get());
        c->setPreviousPage (w.get());
        c->setNextPage (h.get());
        h->setPreviousPage (c.get());
        welcome = w.get();
        care = c.get();
        help = h.get();
        addPage ("tour_1", std::move (w));
        addPage ("tour_3", std::move (c));
        addPage ("tour_4", std::move (h));
    }

    bool isActive() const override { return true; }
    void poll (Device&) override {}
    bool isFinished() const override { return closed; }
    unsigned int getImprintingState() const override { return state; }
    int getImprintBatteryPercent() const override { return percent; }
    void close() override { closed = true; }
    void showChargeStatus (const juce::String& text, float progress, bool withProgress) override
    {
        status = text;
        shownProgress = withProgress ? progress : -1.0f;
    }

    WelcomePage* welcome = nullptr;
    CarePage* care = nullptr;
    HelpPage* help = nullptr;
    unsigned int state = 0;
    int percent = 0;
    bool closed = false;
    juce::String status;
    float shownProgress = -1.0f;
};

/** A page that counts how often it was shown. */
struct CountingPage : ImprintingPage
{
    using ImprintingPage::ImprintingPage;
    void pageShown() override { ++shown; }
    int shown = 0;
};

juce::String percentText (int percent)
{
    return translate ("TVImprint::%d percent-charged").replace ("%d", juce::String (percent));
}
} // namespace

class TourPagesTest : public BandTest
{
};

TEST_F (TourPagesTest, APageIsShownOnceAndAnUnknownNameEmptiesTheBody)
{
    TourScreen screen;
    auto page = std::make_unique<CountingPage> (screen);
    auto* counting = page.get();
    screen.addPage ("counting", std::move (page));

    screen.showPage ("counting");
    screen.showPage ("counting");
    EXPECT_EQ (counting->shown, 1) << "showing the page already shown does nothing";
    EXPECT_EQ (counting->getParentComponent(), &screen.getBody());

    screen.showPage ("tour_2");  // never registered
    EXPECT_EQ (screen.getCurrentPage(), nullptr);
    EXPECT_EQ (screen.getBody().getNumChildComponents(), 0);
    EXPECT_NE (screen.findPage ("counting"), nullptr) << "a detached page stays the screen's";
}

TEST_F (TourPagesTest, TheArrowsLeadFromPageToPageWhereThereIsOne)
{
    attachBand ("torvane", 30);
    TourScreen screen;
    screen.showPage ("tour_1");
    EXPECT_FALSE (screen.welcome->getBackButton().isVisible());
    EXPECT_TRUE (screen.welcome->getNextButton().isVisible());
    EXPECT_FALSE (screen.help->getNextButton().isVisible());
    EXPECT_TRUE (screen.help->getBackButton().isVisible());

    screen.welcome->getNextButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (screen.getCurrentPage(), screen.care);
    screen.care->getNextButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (screen.getCurrentPage(), screen.help);
    screen.help->getBackButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (screen.getCurrentPage(), screen.care);

    // The first band's layout: the arrows sit at (49, 24) and (510, 24).
    EXPECT_EQ (screen.care->getBackButton().getPosition(), juce::Point<int> (49, 24));
    EXPECT_EQ (screen.care->getNextButton().getPosition(), juce::Point<int> (510, 24));
}

// The charge on every poll: "fully charged" only once the band is set up and above 90 %.
TEST_F (TourPagesTest, TheChargeReadsFullOnlyWhenSetUpAndAboveNinety)
{
    struct Case
    {
        unsigned int bandState;
        int percent;
        juce::String expected;
        float progress;  // -1: a plain text
    };
    const Case cases[] = {
        { 100, 91, translate ("TVImprint::fully-charged"), -1.0f },
        { 100, 90, percentText (90), 0.9f },
        { 30, 95, percentText (95), 0.95f },
        { 100, 0, percentText (0), 0.0f },
    };
    auto band = attachBand ("torvane", 0);
    TourScreen screen;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bandState) + " / " + juce::String (c.percent));
        band->setAttributeFromUInteger (Keys::imprintState, c.bandState, VornAccess_All);
        screen.percent = c.percent;
        screen.welcome->update (*current());
        EXPECT_EQ (screen.status, c.expected);
        EXPECT_FLOAT_EQ (screen.shownProgress, c.progress);
    }
}

// END OF TOUR waits for a set-up band charged above 40 %, and once it may be pressed a falling
// charge does not take it back; pressing it lets the window remove the screen.
TEST_F (TourPagesTest, EndOfTourWaitsForASetUpChargedBandAndThenStays)
{
    struct Step
    {
        unsigned int screenState;
        int percent;
        bool enabled;
    };
    const Step steps[] = {
        { 30, 95, false }, { 100, 40, false }, { 100, 41, true }, { 100, 10, true }, { 30, 10, true },
    };
    attachBand ("torvane", 100);
    TourScreen screen;
    screen.showPage ("tour_4");
    auto& button = screen.help->getEndOfTourButton();
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.screenState) + " / " + juce::String (s.percent));
        screen.state = s.screenState;
        screen.percent = s.percent;
        screen.help->update (*current());
        EXPECT_EQ (button.isEnabled(), s.enabled);
        EXPECT_EQ (button.findColour (juce::Label::textColourId) == VornLookAndFeel::colourTextGrey, s.enabled);
    }
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (screen.isFinished());
    EXPECT_FALSE (button.isEnabled());
}

// A language without texts around the help link shows the link alone: the untranslated keys
// never reach the screen.
TEST_F (TourPagesTest, TheHelpLineLeavesOutTextsThatAreNotTranslated)
{
    const char* key = "TVImprint-Help::linkFirstString";
    EXPECT_EQ (HelpPage::textAroundLink (key, key), "");
    EXPECT_EQ (HelpPage::textAroundLink (key, "Questions? Visit"), "Questions? Visit");

    TourScreen screen;
    const auto shown = translate (key);
    EXPECT_EQ (screen.help->getHelpLine().getFirstText(), shown == key ? juce::String() : shown);
    EXPECT_NE (screen.help->getHelpLine().getFirstText(), key);
}
} // namespace Linkora::Test
