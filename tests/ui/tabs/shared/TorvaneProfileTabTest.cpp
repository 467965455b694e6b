#include "WristbandTabFixture.h"

#include "core/Language.h"
#include "devices/AttributeKeys.h"
#include "ui/screens/tabs/shared/TorvaneProfileTab.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/LineWithLink.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "../../UiTestSupport.h"

namespace Linkora::Test
{
namespace
{
/** The ink of the pixels of an image within an area that are nearly opaque: their count, their
    average colour, and the widest row of them (a line drawn under a text spans its row). */
struct Ink
{
    int pixels = 0;
    juce::Colour colour;
    int widestRow = 0;
};

Ink inkOf (const juce::Image& image, juce::Rectangle<int> area)
{
    Ink ink;
    double r = 0, g = 0, b = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        int row = 0;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() < 200)
                continue;
            ++row;
            ++ink.pixels;
            r += pixel.getRed();
            g += pixel.getGreen();
            b += pixel.getBlue();
        }
        ink.widestRow = std::max (ink.widestRow, row);
    }
    if (ink.pixels > 0)
        ink.colour = juce::Colour ((juce::uint8) (r / ink.pixels), (juce::uint8) (g / ink.pixels), (juce::uint8) (b / ink.pixels));
    return ink;
}
} // namespace

// The link to the member page stands out of its sentence in every language, whatever face the
// language draws the sentence in: as drawn, its ink has another colour than the sentence's and
// a line runs under it. (In Russian every text was drawn in one condensed bold, and the link
// only a shade darker than the rest.) LINKORA_PICTURES_DIR keeps each language's sentence.
TEST (TorvaneProfileTabTest, TheProfileLinkStandsOutOfItsSentenceInEveryLanguage)
{
    for (const char* code : { "en", "de", "es", "fr", "pl", "pt_BR", "ru", "ja", "ko", "zh_CN", "zh_TW" })
    {
        SCOPED_TRACE (code);
        ScopedLanguage language (code);
        buildThemeRegistry();
        {
            TorvaneProfileTab tab (findTheme ("torvane"));
            auto& line = tab.getEditProfileLink();
            const auto picture = paintInto (line.getWidth(), line.getHeight(),
                                            [&] (juce::Graphics& g) { line.paintEntireComponent (g, true); });
            keepPicture (picture, juce::String ("profile-link-") + code);

            const auto link = line.getLink().getBounds();
            const auto linkInk = inkOf (picture, link);
            Ink textInk;
            for (auto* child : line.getChildren())
                if (child != &line.getLink() && child->isVisible() && child->getName().startsWith ("autowrap-label-"))
                    if (const auto ink = inkOf (picture, child->getBounds()); ink.pixels > textInk.pixels)
                        textInk = ink;
            ASSERT_GT (linkInk.pixels, 20);
            ASSERT_GT (textInk.pixels, 20) << "the sentence around the link drew nothing";
            // Told apart by colour: channels far apart, not a grey a shade darker.
            const int distance = std::abs (linkInk.colour.getRed() - textInk.colour.getRed())
                                 + std::abs (linkInk.colour.getGreen() - textInk.colour.getGreen())
                                 + std::abs (linkInk.colour.getBlue() - textInk.colour.getBlue());
            EXPECT_GT (distance, 120) << "link " << linkInk.colour.toDisplayString (false) << ", text "
                                      << textInk.colour.toDisplayString (false);
            EXPECT_GE (linkInk.widestRow, link.getWidth() * 9 / 10) << "no line under the link";
        }
        destroyThemeRegistry();
    }
}

TEST (TorvaneProfileTabTest, HeightsAndWeightsAsTheBandShowsThem)
{
    const struct { double centimetres; const char* text; } heights[] = {
        { 180.0, "5' 11\"" }, { 182.88, "6' " }, { 0.0, "" }, { 1.2, "" }, { 25.4, "10\"" },
    };
    for (const auto& h : heights)
        EXPECT_EQ (TorvaneProfileTab::formatFeetAndInches (h.centimetres), h.text) << h.centimetres;

    const struct { double kilograms; bool pounds; const char* text; } weights[] = {
        { 70.0, true, "154" }, { 70.0, false, "70" }, { 70.5, false, "70" }, { 71.5, false, "72" }, { 0.0, true, "0" },
    };
    for (const auto& w : weights)
        EXPECT_EQ (TorvaneProfileTab::formatWeight (w.kilograms, w.pounds), w.text) << w.kilograms;
}

TEST_F (WristbandTabTest, ProfileTabShowsTheMemberAsTheBandHoldsIt)
{
    plugIn();
    seed (Keys::firstName, "Sam");
    fake->setAttributeFromReal (Keys::weight, 70.0, false, VornAccess_All);
    seed (Keys::weightMetric, true);
    fake->setAttributeFromReal (Keys::displayHeight, 180.0, false, VornAccess_All);
    seed (Keys::heightMetric, false);
    seed (Keys::dateOfBirth, "1990/4/12");
    seed (Keys::gender, "f");

    TorvaneProfileTab tab (findTheme ("torvane"));
    tab.deviceReady();
    EXPECT_EQ (tab.getUsernameValue().getText(), "Sam");
    EXPECT_EQ (tab.getWeightValue().getText(), "70");
    EXPECT_TRUE (tab.getKilogramsLabel().isVisible());
    EXPECT_FALSE (tab.getPoundsLabel().isVisible());
    EXPECT_EQ (tab.getHeightValue().getText(), "5' 11\"");
    EXPECT_FALSE (tab.getHeightUnitsLabel().isVisible());
    EXPECT_EQ (tab.getDobValue().getText(), VornLocale::formatUserDate (1990, 4, 12));
    EXPECT_TRUE (tab.getDobCaption().isVisible());
    EXPECT_EQ (tab.getGenderValue().getText(), translate ("Gender::female"));
    // The value labels grow with their text.
    EXPECT_GE (tab.getHeightValue().getWidth(), tab.getHeightValue().getFont().getStringWidth ("5' 11\""));

    // A band without a member shows no date of birth and no gender.
    seed (Keys::firstName, "");
    tab.deviceReady();
    EXPECT_EQ (tab.getUsernameValue().getText(), translate ("ProfileTab::username-not-available"));
    EXPECT_FALSE (tab.getDobCaption().isVisible());
    EXPECT_FALSE (tab.getGenderValue().isVisible());
}
} // namespace Linkora::Test
