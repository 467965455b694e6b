// Chinese, Japanese and Korean text drawn as large as the English it replaces, and headings
// as bold: measured in the pixels of the rendered text, font role by font role.

#include "UiTestSupport.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornTheme.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace Linkora
{
namespace
{
using Test::paintInto;
using Test::ScopedLanguage;

/** Text as short as a radio button's caption, in each language ("On"). */
struct Sample
{
    const char* language;
    const char* text;
};

const Sample textSamples[] {
    { "en", "On" }, { "ja", "オン" }, { "ja", "ヘルプ" }, { "zh_CN", "开" }, { "zh_TW", "開" }, { "ko", "켜기" },
};

/** Rows of the image holding ink (a pixel at least half covered), from the first such row to
    the last, left of `fromX` ignored. */
int inkRows (const juce::Image& image, int fromX = 0)
{
    int top = -1, bottom = -1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() >= 128)
            {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

int inkOfText (const juce::Font& font, const juce::String& text)
{
    return inkRows (paintInto (400, 160, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawSingleLineText (text, 10, 110);
    }));
}

/** A role: something that draws text, and the ink height of the sample drawn by it. */
using Measures = std::map<juce::String, int>;

Measures measureRoles (const juce::String& sample)
{
    Measures ink;
    buildThemeRegistry();
    std::set<const VornTheme*> seen;
    for (const auto& [name, theme] : themeRegistry())
    {
        if (! seen.insert (theme).second)
            continue;
        for (int number = 1; number <= 27; ++number)
            ink[name + " theme font " + juce::String (number)] = inkOfText (*theme->themeFont (number), sample);

        // The widgets themselves, as they paint: they may pick a font of their own.
        VornRadioButton radio (theme, sample, 1, false, 0);
        const int radioImage = radio.getHeight();
        radio.setSize (radio.getWidth() + 40, radio.getHeight() + 10);
        ink[name + " radio button"] = inkRows (radio.createComponentSnapshot (radio.getLocalBounds(), false), radioImage + 4);
        VornCheckBoxButton check (theme, sample, false, {});
        check.setSize (check.getWidth() + 40, check.getHeight() + 10);
        ink[name + " check box"] = inkRows (check.createComponentSnapshot (check.getLocalBounds(), false), check.getHeight() - 10 + 4);
    }
    destroyThemeRegistry();

    juce::Font* const statics[] {
        VornFonts::m_gothamBook14a, VornFonts::m_gothamMedium14, VornFonts::m_codentBold14b, VornFonts::m_gothamBook18a,
        VornFonts::m_gothamBold18, VornFonts::m_gothamBook12, VornFonts::m_gothamMedium12a, VornFonts::m_gothamMedium11,
        VornFonts::m_gothamBook11, VornFonts::m_gothamMedium12b, VornFonts::m_gothamBook22, VornFonts::m_gothamBook18b,
        VornFonts::m_gothamBold16, VornFonts::m_gothamBook14b, VornFonts::m_tradeGothic14a, VornFonts::m_tradeGothic18,
        VornFonts::m_tradeGothicBold16,
    };
    for (size_t i = 0; i < std::size (statics); ++i)
        ink["static font " + juce::String ((int) i)] = inkOfText (*statics[i], sample);

    // Fonts asked for by id and height, fitted to the text as the screens do.
    for (int id = VornFonts::codent; id <= VornFonts::akzidenzBoldCondensed; ++id)
        for (const float height : { 14.0f, 16.0f, 20.0f, 28.0f })
            ink["font " + juce::String (id) + " at " + juce::String (height)] =
                inkOfText (VornFonts::fitFont (VornFonts::getFont (id, false, height), sample), sample);
    return ink;
}

// Wherever English comes out at least 11 pixels tall, the CJK languages do too.
TEST (TextSize, CjkTextIsAsLegibleAsEnglish)
{
    Measures english;
    {
        ScopedLanguage language ("en");
        english = measureRoles (textSamples[0].text);
    }
    for (const auto& sample : textSamples)
    {
        if (juce::String (sample.language) == "en")
            continue;
        SCOPED_TRACE (sample.language);
        ScopedLanguage language (sample.language);
        const auto measured = measureRoles (juce::String::fromUTF8 (sample.text));
        for (const auto& [role, englishInk] : english)
        {
            if (englishInk < 11)
                continue;
            ASSERT_EQ (measured.count (role), 1u) << role;
            EXPECT_GE (measured.at (role), 11) << role << " (English " << englishInk << ")";
        }
    }
}

// Headings asked for in a bold face stay bold in every language, whichever face draws them.
TEST (TextSize, BoldFontsStayBoldInEveryLanguage)
{
    const auto isBold = [] (const juce::Font& font) {
        const auto style = font.getTypefaceStyle();
        return style.containsIgnoreCase ("bold") || style.containsIgnoreCase ("demi") || font.isBold();
    };
    for (const auto& sample : textSamples)
    {
        SCOPED_TRACE (sample.language);
        ScopedLanguage language (sample.language);
        const auto text = juce::String::fromUTF8 (sample.text);
        for (const int id : { (int) VornFonts::gothamBold, (int) VornFonts::helveticaBold, (int) VornFonts::tradeGothicBold,
                              (int) VornFonts::tradeGothicCondensedBold, (int) VornFonts::akzidenzBoldCondensed })
        {
            SCOPED_TRACE (id);
            const auto heading = VornFonts::fitFontLimited (VornFonts::getFont (id, false, 40.0f), text, 196, 40.0f,
                                                            VornFonts::fontHeightMode);
            EXPECT_TRUE (isBold (heading)) << heading.getTypefaceName() << " " << heading.getTypefaceStyle();
        }
    }
}
// Kana or ideographs that a Latin bold face lacks are borrowed from the language's own face
// in its bold cut: they come out heavier than the same text in the Latin regular face.
TEST (TextSize, GlyphsABoldFaceBorrowsAreBold)
{
    const auto inkedPixels = [] (const juce::Font& font, const juce::String& text) {
        const auto image = paintInto (400, 160, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawSingleLineText (text, 10, 110);
        });
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += pixels.getPixelColour (x, y).getAlpha() >= 128 ? 1 : 0;
        return count;
    };
    ScopedLanguage language ("ja");
    const auto text = juce::String::fromUTF8 ("ヘルプ");
    const int regular = inkedPixels (VornFonts::getFont (VornFonts::tradeGothicCondensed, false, 30.0f), text);
    const int bold = inkedPixels (VornFonts::getFont (VornFonts::tradeGothicCondensedBold, false, 30.0f), text);
    EXPECT_GT (bold, regular * 6 / 5) << "regular " << regular << ", bold " << bold;
}

// A caption of Latin letters in a language that draws its texts in its own face (a Japanese
// "OK") is drawn in the skin's face, as in English: the language's face draws Latin letters
// smaller and lighter. A caption that holds the language's own letters stays in its face.
TEST (TextSize, LatinCaptionsAreDrawnAsInEnglishInEveryLanguage)
{
    const auto ok = juce::String ("OK");
    const auto pixelsOf = [] (const juce::Image& image) {
        std::vector<juce::uint32> pixels;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                pixels.push_back (data.getPixelColour (x, y).getARGB());
        return pixels;
    };
    const auto buttonPixels = [&] {
        VornDialogButton button (ok);
        return pixelsOf (button.createComponentSnapshot (button.getLocalBounds(), false));
    };
    std::vector<juce::uint32> english;
    juce::String englishFace;
    {
        ScopedLanguage language ("en");
        english = buttonPixels();
        englishFace = VornFonts::m_gothamMedium12a->getTypefaceName();
    }
    for (const char* code : { "ja", "zh_CN", "ko" })
    {
        SCOPED_TRACE (code);
        ScopedLanguage language (code);
        // The language has a face of its own, or the checks below would hold without testing anything.
        ASSERT_NE (VornFonts::m_gothamMedium12a->getTypefaceName(), englishFace);
        EXPECT_EQ (VornFonts::forText (*VornFonts::m_gothamMedium12a, ok).getTypefaceName(), englishFace);
        EXPECT_TRUE (buttonPixels() == english) << "the button's OK is not drawn as in English";
        const auto own = juce::String::fromUTF8 ("クレジット");
        EXPECT_EQ (VornFonts::forText (*VornFonts::m_gothamMedium12a, own).getTypefaceName(),
                   VornFonts::m_gothamMedium12a->getTypefaceName());
    }
}
} // namespace
} // namespace Linkora
