#include "UiTestSupport.h"
#include "core/VornLocale.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornFaces.h"
#include "ui/toolkit/VornFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Linkora
{
namespace
{
using Test::countInkedPixels;
using Test::paintInto;
using Test::ScopedLanguage;
using Test::ScopedTestLog;

/** The outline a typeface draws for one character: its "missing" box where it lacks one. */
juce::Path glyphOutline (const juce::Typeface::Ptr& typeface, juce::juce_wchar ch)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (juce::String::charToString (ch), glyphs, offsets);
    juce::Path outline;
    if (glyphs.size() == 1)
        typeface->getOutlineForGlyph (glyphs[0], outline);
    return outline;
}

// What each language draws for a font id: the table (or system face) of the language wins
// unless only built-in fonts are asked for.
struct LookupCase
{
    const char* language;
    int id;
    bool builtInOnly;
    float height;
    const char* family;
    const char* style;
    float expectedHeight;
};

const LookupCase lookupCases[] {
    { "en",    VornFonts::gothamBook,               false, 14.0f, "URW Gothic",       "Book",    14.0f },
    { "en",    VornFonts::gothamMedium,             false, 12.0f, "URW Gothic",       "Demi",    12.0f },
    { "de",    VornFonts::helveticaCondensedBold,   false, 10.0f, "Nimbus Sans Narrow", "Bold",  10.0f },
    { "fr",    VornFonts::tradeGothicCondensedBold, false, 16.0f, "Roboto Condensed", "Bold",    16.0f },
    { "es",    VornFonts::codent,                   false, 11.0f, "DejaVu Sans",      "Condensed", 11.0f },
    { "ru",    VornFonts::gothamBook,               false, 14.0f, "URW Gothic",       "Book",    14.0f },
    { "ru",    VornFonts::akzidenzBoldCondensed,    false,  9.0f, "Nimbus Sans Narrow", "Bold",   9.0f },
    { "pl",    VornFonts::helveticaRoman,           false, 12.0f, "Nimbus Sans",      "Regular", 12.0f },
    { "ru",    VornFonts::gothamBook,               true,  14.0f, "URW Gothic",       "Book",    14.0f },
    { "ja",    VornFonts::gothamBook,               false, 14.0f, "URW Gothic",       "Book",    14.0f },
    { "ja",    VornFonts::japaneseSystem,           false, 14.0f, "Noto Sans CJK JP", "Regular", 14.0f },
    { "zh_CN", VornFonts::gothamBold,               false, 18.0f, "Noto Sans CJK SC", "Bold",    18.0f },
    { "zh_TW", VornFonts::tradeGothic,              false, 10.0f, "Noto Sans CJK TC", "Regular", 10.0f },
    { "ko",    VornFonts::codent,                   false, 11.0f, "Noto Sans CJK KR", "Regular", 11.0f },
    { "ko",    VornFonts::tradeGothic,              true,  11.0f, "Roboto",           "Regular", 11.0f },
};

TEST (VornFonts, LooksUpTheFaceOfEachIdPerLanguage)
{
    for (const auto& c : lookupCases)
    {
        SCOPED_TRACE (juce::String (c.language) + " id " + juce::String (c.id) + (c.builtInOnly ? " built-in" : ""));
        ScopedLanguage language (c.language);
        const auto font = VornFonts::getFont (c.id, c.builtInOnly, c.height);
        EXPECT_EQ (font.getTypefaceName(), c.family);
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), c.expectedHeight);
    }
}

// The static fonts the themes hand out: built-in heights, or the system face's own column.
// (The CJK faces are measured by their em box, which draws their letters about 1.4 times as
// large as their line spacing would at the same height.)
struct StaticCase
{
    const char* language;
    juce::Font* const* font;
    const char* family;
    const char* style;
    float height;
};

const StaticCase staticCases[] {
    { "en",    &VornFonts::m_gothamBook18a,     "URW Gothic",       "Book",    18.0f },
    { "en",    &VornFonts::m_tradeGothicBold16, "Roboto",           "Bold",    16.0f },
    { "ru",    &VornFonts::m_gothamBold10,      "URW Gothic",       "Demi",    10.0f },
    { "ru",    &VornFonts::m_codentBold22,      "DejaVu Sans",      "Condensed Bold", 22.0f },
    { "zh_CN", &VornFonts::m_gothamBold18,      "Noto Sans CJK SC", "Bold",    18.0f },
    { "zh_CN", &VornFonts::m_tradeGothic18,     "Noto Sans CJK SC", "Regular", 14.0f },
    { "ko",    &VornFonts::m_tradeGothicBold16, "Noto Sans CJK KR", "Bold",    18.0f },
    { "ja",    &VornFonts::m_gothamMedium12a,   "Noto Sans CJK JP", "Regular", 12.0f },
    { "ja",    &VornFonts::m_codentBold14,      "DejaVu Sans",      "Condensed Bold", 14.0f },
};

TEST (VornFonts, BuildsTheStaticFontsOfTheLanguage)
{
    for (const auto& c : staticCases)
    {
        SCOPED_TRACE (juce::String (c.language) + " " + c.family + " " + juce::String (c.height));
        ScopedLanguage language (c.language);
        ASSERT_NE (*c.font, nullptr);
        EXPECT_EQ ((*c.font)->getTypefaceName(), c.family);
        EXPECT_EQ ((*c.font)->getTypefaceStyle(), c.style);
        EXPECT_NEAR ((*c.font)->getHeight(), c.height, 0.001f);
    }
}

TEST (VornFonts, LogsWhichFontsTheLanguageUses)
{
    ScopedTestLog log;
    {
        ScopedLanguage language ("en");
    }
    {
        ScopedLanguage language ("zh_TW");
    }
    EXPECT_TRUE (log.read().contains ("using built-in fonts"));
    EXPECT_TRUE (log.read().contains ("using font 'PMingLiU'"));
}

// Start-up reads each installed font file once, however many face names stand for it, and the
// large CJK collections only for the languages drawn with them.
TEST (VornFonts, ReadsEachFontFileOnceAndTheCjkCollectionsOnlyForTheirLanguages)
{
    const struct { const char* language; bool cjk; } cases[] {
        { "en", false }, { "ru", false }, { "ja", true }, { "zh_CN", true }, { "ko", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        ScopedTestLog log;
        {
            ScopedLanguage language (c.language);
        }
        juce::StringArray files;
        for (const auto& line : juce::StringArray::fromLines (log.read()))
            if (line.contains ("loaded font "))
                files.add (line.fromFirstOccurrenceOf ("loaded font ", false, false).trim());
        ASSERT_FALSE (files.isEmpty());
        juce::StringArray distinct (files);
        distinct.removeDuplicates (false);
        EXPECT_EQ (distinct.size(), files.size()) << files.joinIntoString (", ");
        bool readsCjk = false;
        for (const auto& file : files)
            readsCjk = readsCjk || file.contains ("CJK");
        EXPECT_EQ (readsCjk, c.cjk) << files.joinIntoString (", ");
    }
}

TEST (VornFonts, ShutdownLeavesNoStaticFontsAndCanRunTwice)
{
    {
        ScopedLanguage language ("en");
        EXPECT_NE (VornFonts::m_gothamBook14a, nullptr);
    }
    EXPECT_EQ (VornFonts::m_gothamBook14a, nullptr);
    EXPECT_EQ (VornFonts::m_codentBold22, nullptr);
    VornFonts::shutdown();
    // Without fonts built, a look-up still gives a usable font.
    EXPECT_GT (VornFonts::getFont (VornFonts::gothamBook, false, 12.0f).getStringWidth ("Abc"), 0);
}

TEST (VornFonts, UnknownTablesGiveNoTable)
{
    ScopedLanguage language ("en");
    EXPECT_EQ (VornFonts::buildFontTable (nullptr), nullptr);
    EXPECT_EQ (VornFonts::buildFontTable ("Greek"), nullptr);
    const auto* cyrillic = VornFonts::buildFontTable ("Cyrillic");
    ASSERT_NE (cyrillic, nullptr);
    EXPECT_EQ (VornFonts::buildFontTable ("Cyrillic"), cyrillic);  // built once
    EXPECT_EQ (cyrillic->count (VornFonts::japaneseSystem), 0u);
    EXPECT_EQ (VornFonts::buildFontTable ("Japanese")->count (VornFonts::japaneseSystem), 1u);
}

// The start builds the fonts on a thread of its own while the toolkit's desktop is being set
// up; a face looked up through the look-and-feel would create that desktop from the wrong
// thread. So building them must not ask the look-and-feel for a face, with every face
// installed or with only one family to be found (no face of the language at all).
TEST (VornFonts, BuildsItsFontsWithoutAskingTheLookAndFeel)
{
    struct CountingLookAndFeel final : juce::LookAndFeel_V4
    {
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            ++asked;
            return juce::LookAndFeel_V4::getTypefaceForFont (font);
        }
        int asked = 0;
    } counting;
    auto& previous = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&counting);

    const auto folder = juce::File::createTempFile ("fonts");
    ASSERT_TRUE (folder.createDirectory());
    const auto oneFamily = folder.getChildFile ("fonts.conf");
    ASSERT_TRUE (oneFamily.replaceWithText ("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                            "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                            "  <cachedir>" + folder.getFullPathName() + "</cachedir>\n"
                                            "</fontconfig>\n"));
    for (const bool everyFace : { true, false })
    {
        if (everyFace)
            unsetenv ("FONTCONFIG_FILE");
        else
            setenv ("FONTCONFIG_FILE", oneFamily.getFullPathName().toRawUTF8(), 1);
        for (const char* code : { "en", "ru", "ja", "zh_CN", "zh_TW", "ko" })
        {
            SCOPED_TRACE (juce::String (code) + (everyFace ? " with every face" : " with one family"));
            // Faces another test resolved stay cached; the look-up must be seen.
            juce::Typeface::clearTypefaceCache();
            counting.asked = 0;
            ScopedLanguage language (code);
            EXPECT_NE (VornFonts::m_gothamBook14a, nullptr);
            EXPECT_EQ (counting.asked, 0);
        }
    }
    unsetenv ("FONTCONFIG_FILE");
    juce::LookAndFeel::setDefaultLookAndFeel (&previous);
    juce::Typeface::clearTypefaceCache();
    folder.deleteRecursively();
}

//==============================================================================
// A face that is not installed must never leave text undrawn.
TEST (VornFaces, MissingFaceFallsBackToTheDefaultSansWithALogLine)
{
    ScopedTestLog log;
    const FaceMapping missing { "Missing Face", false, "No Such Family Anywhere", "Regular", "fonts-nothing" };
    const auto font = VornFaces::load (missing).withHeight (20.0f);

    EXPECT_FALSE (VornFaces::isInstalled (missing));
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    const auto image = paintInto (80, 30, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText ("Abc", 0, 0, 80, 30, juce::Justification::centred);
    });
    EXPECT_GT (countInkedPixels (image), 20);

    const auto unknown = VornFaces::load ("No Such Face Name");
    EXPECT_EQ (unknown.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto text = log.read();
    EXPECT_TRUE (text.contains ("font 'No Such Family Anywhere Regular' for 'Missing Face' is not installed (package fonts-nothing)"));
    EXPECT_TRUE (text.contains ("no typeface is mapped for 'No Such Face Name'"));
    VornFaces::releaseAll();
}

TEST (VornFaces, EveryMappedFaceIsInstalled)
{
    for (const auto& face : VornFaces::getTable())
    {
        SCOPED_TRACE (face.name);
        EXPECT_TRUE (VornFaces::isInstalled (face)) << face.family << " " << face.style << " from " << face.package;
        EXPECT_EQ (VornFaces::load (face).getTypefaceName(), juce::String (face.family) == "DejaVu Sans Condensed" ? "DejaVu Sans" : face.family);
    }
    VornFaces::releaseAll();
}

//==============================================================================
// Each language's text comes out in glyphs of the face itself, not in empty boxes.
struct ScriptCase
{
    const char* language;
    int id;
    const char* text;
};

const ScriptCase scriptCases[] {
    { "ru",    VornFonts::gothamBook,     "Синхронизация" },
    { "pl",    VornFonts::tradeGothic,    "Zażółć gęślą jaźń" },
    { "ja",    VornFonts::japaneseSystem, "同期が完了しました" },
    { "zh_CN", VornFonts::gothamBook,     "同步已完成" },
    { "zh_TW", VornFonts::gothamBook,     "同步已完成，請拔下裝置" },
    { "ko",    VornFonts::gothamBook,     "동기화가 완료되었습니다" },
};

TEST (VornFonts, DrawsEachScriptWithTheFacesOwnGlyphs)
{
    for (const auto& c : scriptCases)
    {
        SCOPED_TRACE (c.language);
        ScopedLanguage language (c.language);
        const auto font = VornFonts::getFont (c.id, false, 24.0f);
        const auto text = juce::String::fromUTF8 (c.text);

        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        const auto outlineOf = [&] (juce::juce_wchar ch) { return glyphOutline (typeface, ch); };
        // A letter the face lacks comes out as its "missing" box: it must differ from that.
        const auto missing = outlineOf (0x10fffd);
        for (auto ch : text)
        {
            if (ch == ' ' || ch == ',')
                continue;
            const auto outline = outlineOf (ch);
            EXPECT_FALSE (outline.isEmpty()) << "no glyph for U+" << juce::String::toHexString ((int) ch);
            EXPECT_FALSE (outline == missing) << "missing glyph for U+" << juce::String::toHexString ((int) ch);
        }

        const auto image = paintInto (400, 40, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawText (text, 0, 0, 400, 40, juce::Justification::centredLeft);
        });
        EXPECT_GT (countInkedPixels (image), 100);
    }
}

// Russian and Polish draw a plain font plainly and a bold one bold, as the other languages
// do: drawn all in one bold face, a sentence could not be told from the link or the caption in
// it. A plain text's strokes leave clearly less ink than the same text in the bold of its face.
TEST (VornFonts, CyrillicAndPolishKeepEachFontsWeight)
{
    const std::pair<int, int> plainAndBold[] { { VornFonts::gothamBook, VornFonts::gothamBold },
                                               { VornFonts::helveticaRoman, VornFonts::helveticaBold },
                                               { VornFonts::tradeGothic, VornFonts::tradeGothicBold },
                                               { VornFonts::tradeGothicCondensed, VornFonts::tradeGothicCondensedBold } };
    const std::pair<const char*, const char*> texts[] { { "ru", "Изменить профиль" }, { "pl", "Zmień swój profil" } };
    for (const auto& [code, sample] : texts)
    {
        ScopedLanguage language (code);
        const auto text = juce::String::fromUTF8 (sample);
        // The ink of the text: its pixels' coverage summed, so that the soft edges count by
        // how much of them is covered.
        const auto ink = [&] (int id) {
            const auto image = paintInto (400, 40, [&] (juce::Graphics& g) {
                g.setColour (juce::Colours::black);
                g.setFont (VornFonts::getFont (id, false, 20.0f));
                g.drawText (text, 0, 0, 400, 40, juce::Justification::centredLeft);
            });
            double covered = 0.0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    covered += image.getPixelAt (x, y).getFloatAlpha();
            return covered;
        };
        for (const auto& [plain, bold] : plainAndBold)
        {
            SCOPED_TRACE (juce::String (code) + " fonts " + juce::String (plain) + " and " + juce::String (bold));
            EXPECT_LT (ink (plain), 0.85 * ink (bold));
        }
    }
}

//==============================================================================
struct ShrinkCase
{
    const char* name;
    float maxWidth;
    float minHeight;
    float minKerning;
    float expectedHeight;  // < 0: only checked to be at least minHeight
    bool fits;
};

TEST (VornFonts, ShrinkToFitLowersHeightThenKerning)
{
    ScopedLanguage language ("en");
    const juce::String text ("Sync complete");
    const auto start = VornFonts::getFont (VornFonts::gothamBook, false, 20.0f);
    const int fullWidth = start.getStringWidth (text);

    const ShrinkCase cases[] {
        { "already fits",            (float) fullWidth,     10.0f, -0.1f, 20.0f, true },
        { "height alone",            (float) fullWidth * 0.8f, 10.0f, -0.1f, -1.0f, true },
        { "never fits",              5.0f,                  14.0f, -0.05f, 14.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto font = start;
        VornFonts::shrinkToFit (font, text, c.minKerning, c.maxWidth, c.minHeight);
        if (c.expectedHeight > 0)
        {
            EXPECT_FLOAT_EQ (font.getHeight(), c.expectedHeight);
        }
        EXPECT_GE (font.getHeight(), c.minHeight);
        EXPECT_EQ ((float) font.getStringWidth (text) <= c.maxWidth, c.fits);
        if (! c.fits)
        {
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);  // kerning given back
        }
    }

    // Only kerning left to give: the text fits with tighter letters at the minimum height.
    auto font = start.withHeight (12.0f);
    const float tight = (float) font.withExtraKerningFactor (-0.05f).getStringWidth (text) + 1.0f;
    VornFonts::shrinkToFit (font, text, -0.05f, tight, 12.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    EXPECT_LT (font.getExtraKerningFactor(), 0.0f);
    EXPECT_LE ((float) font.getStringWidth (text), tight);
}

TEST (VornFonts, FitFontLimitedMeetsBothLimitsOrGivesTheFontBack)
{
    ScopedLanguage language ("en");
    const juce::String text ("Firmware update");
    const auto font = VornFonts::getFont (VornFonts::tradeGothicBold, false, 24.0f);

    const auto narrow = VornFonts::fitFontLimited (font, text, 100, 1.0e9f, VornFonts::fontHeightMode);
    EXPECT_LE (narrow.getStringWidth (text), 100);
    EXPECT_LT (narrow.getHeight(), 24.0f);
    EXPECT_EQ (narrow.getTypefaceName(), font.getTypefaceName());

    const auto low = VornFonts::fitFontLimited (font, text, 100000, 15.0f, VornFonts::tallestInkMode);
    EXPECT_LE (VornFonts::getTextHeight (low, text, VornFonts::tallestInkMode), 15.0f);
    EXPECT_GT (VornFonts::getTextHeight (low.withHeight (low.getHeight() + 0.5f), text, VornFonts::tallestInkMode), 15.0f);

    const auto never = VornFonts::fitFontLimited (font, text, 0, 1.0e9f, VornFonts::fontHeightMode);
    EXPECT_EQ (never, font);
    EXPECT_EQ (VornFonts::fitFont (font, text), font);
}

// A side-menu caption too long for one line ("Uhrzeit und Datum" beside "Profil") takes a
// second line at its own size rather than shrinking far on one; where two lines do not fit
// the height, or one word alone is too wide, it shrinks onto one line as before.
TEST (ThemeFonts, ACaptionTooLongForOneLineTakesASecondLineRatherThanShrinking)
{
    ScopedLanguage language ("de");
    const auto font = VornFonts::getFont (VornFonts::gothamBold, false, 16.0f);
    const juce::String caption ("Uhrzeit und Datum");
    const int width = font.getStringWidth ("Uhrzeit und") + 2;
    const float oneLine = ThemeFonts::fitFontLimited (font, caption, width, 60.0f, 0).getHeight();
    ASSERT_LT (oneLine, 16.0f * 0.85f) << "the caption must shrink far to stand on one line";
    struct Case
    {
        const char* what;
        juce::String text;
        int width;
        float height;
        int lines;
        float expected;  // 0: the one-line fit
    } const cases[] = {
        { "two lines", caption, width, 60.0f, 2, 16.0f },
        { "one line allowed", caption, width, 60.0f, 1, 0.0f },
        { "two lines too tall", caption, width, 18.0f, 2, 0.0f },
        { "a word too wide", "Datumseinstellungen", font.getStringWidth ("Datum"), 60.0f, 2, 0.0f },
        { "shrinks a little", caption, (int) ((float) font.getStringWidth (caption) * 0.92f), 60.0f, 2, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fitted = ThemeFonts::fitFontInLines (font, c.text, c.width, c.height, c.lines);
        const auto single = ThemeFonts::fitFontLimited (font, c.text, c.width, c.height, 0);
        EXPECT_FLOAT_EQ (fitted.getHeight(), c.expected > 0.0f ? c.expected : single.getHeight());
        EXPECT_EQ (fitted.getTypefaceName(), font.getTypefaceName());
    }
}

// Japanese letters that a built-in face lacks are drawn in the system face, whether the
// built-in face gives them no width or draws them as wide "missing" boxes.
TEST (VornFonts, JapaneseTextTheBuiltInFaceLacksSwitchesToTheSystemFace)
{
    ScopedLanguage language ("ja");
    for (const int id : { (int) VornFonts::gothamBook, (int) VornFonts::codent, (int) VornFonts::tradeGothic })
    {
        SCOPED_TRACE (id);
        const auto font = VornFonts::getFont (id, false, 14.0f);

        const auto japanese = VornFonts::fitFont (font, juce::String::fromUTF8 ("同期が完了しました"));
        EXPECT_EQ (japanese.getTypefaceName(), "Noto Sans CJK JP");
        EXPECT_FLOAT_EQ (japanese.getHeight(), 14.0f);

        const auto latin = VornFonts::fitFont (font, "Sync complete 12:30");
        EXPECT_EQ (latin.getTypefaceName(), font.getTypefaceName());
    }

    // Elsewhere the same text stays in the font it was given.
    VornLocale::initGettext (0);
    const auto font = VornFonts::getFont (VornFonts::codent, true, 14.0f);
    EXPECT_EQ (VornFonts::fitFont (font, juce::String::fromUTF8 ("同期")).getTypefaceName(), font.getTypefaceName());
}

// A Latin face asked for a character it lacks borrows the glyph from the language's own face
// while a language with one is in use (Japanese in the skin's built-in faces: the footer's
// buttons), and shows its "missing" box otherwise.
TEST (VornFonts, ALatinFaceBorrowsTheLanguagesGlyphsItLacks)
{
    const auto outlineOf = [] (const juce::Font& font, juce::juce_wchar ch) {
        return glyphOutline (font.getTypefacePtr(), ch).getBounds();
    };
    for (const bool japanese : { true, false })
    {
        SCOPED_TRACE (japanese ? "ja" : "en");
        ScopedLanguage language (japanese ? "ja" : "en");
        const auto font = VornFonts::getFont (VornFonts::tradeGothic, true, 16.0f);
        const auto missing = outlineOf (font, 0x10fffd);
        for (const juce::juce_wchar ch : { 0x30b5, 0x30a4, 0x30c8 })  // "サイト"
            EXPECT_EQ (outlineOf (font, ch) != missing, japanese) << juce::String::toHexString ((int) ch);
    }
}

TEST (VornFonts, MeasuresTextAndDigits)
{
    ScopedLanguage language ("en");
    const auto font = VornFonts::getFont (VornFonts::gothamBook, false, 20.0f);

    EXPECT_FLOAT_EQ (VornFonts::getTextHeight (font, "x", VornFonts::fontHeightMode), 20.0f);
    EXPECT_FLOAT_EQ (VornFonts::getTextHeight (font, "x", VornFonts::ascentMode), font.getAscent());
    const float tall = VornFonts::getTextHeight (font, "Hx", VornFonts::tallestInkMode);
    EXPECT_GT (tall, VornFonts::getTextHeight (font, "x", VornFonts::tallestInkMode));
    EXPECT_FLOAT_EQ (VornFonts::getTextHeight (font, "   ", VornFonts::tallestInkMode), 0.0f);
    EXPECT_LE (VornFonts::getTextHeight (font, "Hx", VornFonts::averageInkMode), tall);

    const float oneLine = VornFonts::getWrappedTextHeight (font, "Sync complete", 1000.0f);
    EXPECT_GT (VornFonts::getWrappedTextHeight (font, "Sync complete", 60.0f), oneLine * 1.5f);

    const int spacing = VornFonts::getDigitSpacing (font);
    EXPECT_GT (spacing, 0);
    EXPECT_LT (spacing, font.getStringWidth ("0"));
}
} // namespace
} // namespace Linkora
