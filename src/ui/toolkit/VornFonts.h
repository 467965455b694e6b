#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

namespace Linkora
{
/**
    The program's single source of fonts: thirteen base fonts (ids 0 to 12), the per-language
    font tables ("Japanese" adds id 13, "Cyrillic" keeps every id's face where it has the
    Cyrillic and Polish letters, else a condensed Cyrillic cut of its weight), the shared static fonts that the themes hand out, font look-up
    by id, text measuring and the fitting of a font to a text.

    The faces are free typefaces installed from Debian's font packages (VornFaces holds the
    mapping). Everything runs on the message thread: initialise once the language is chosen,
    shutdown at the end of the run.
*/
class VornFonts
{
public:
    /** Ids of the base fonts. */
    enum FontId
    {
        codent = 0,
        codentBold = 1,
        gothamBook = 2,
        gothamMedium = 3,
        gothamBold = 4,
        helveticaRoman = 5,
        helveticaBold = 6,
        helveticaCondensedBold = 7,
        tradeGothic = 8,
        tradeGothicBold = 9,
        tradeGothicCondensed = 10,
        tradeGothicCondensedBold = 11,
        akzidenzBoldCondensed = 12,
        japaneseSystem = 13  ///< only in the "Japanese" table
    };

    /** Builds the base fonts, the current language's table and the static fonts. It reads
        font files and makes fonts of them, and asks neither the toolkit's desktop nor a
        look-and-feel for anything: the start runs it on a thread of its own while the desktop
        is set up, and nothing else uses fonts until it returns. */
    static void initialise();

    /** Deletes the static fonts and the tables and releases the font files. Safe to call
        twice or without initialise. */
    static void shutdown();

    /** Whether initialise has built the fonts (and shutdown has not yet released them). */
    static bool isInitialised();

    /** The font for an id at a height. Unless builtInOnly, the current language's table or
        its system face wins over the base font. */
    static juce::Font getFont (int id, bool builtInOnly, float height);
    /** Whether a base font id is a bold cut (a stand-in face draws it in its bold). */
    static bool isBoldId (int id);

    /** The height of the text laid out as top-left justified lines wrapped at maxLineWidth. */
    static float getWrappedTextHeight (const juce::Font& font, const juce::String& text, float maxLineWidth);

    /** The blank part of the advance width of "0" in whole pixels (rounded up); 0 when the
        font has no outline for "0". */
    static int getDigitSpacing (const juce::Font& font);

    /** Makes the text fit maxWidth by lowering the height (not below minHeight), then the
        extra kerning (not below minKerning); kerning goes back to 0 when it still does not fit. */
    static void shrinkToFit (juce::Font& font, const juce::String& text, float minKerning, float maxWidth, float minHeight);

    /** The font for `text`: `font` itself, unless it is one of the static language fonts that
        the language draws in its own face and the skin's built-in face has every letter of
        the text; then that built-in face at the size English draws it. A Latin caption in a
        CJK language (a Japanese "OK") then stands as tall as in English: the language's face
        draws Latin letters a quarter smaller. */
    static juce::Font forText (const juce::Font& font, const juce::String& text);

    /** fitFontLimited without limits. */
    static juce::Font fitFont (const juce::Font& font, const juce::String& text);

    /** The font lowered in half-pixel steps until the text fits maxWidth and, measured in
        the given mode (getTextHeight), maxHeight; the font unchanged when it never fits. */
    static juce::Font fitFontLimited (const juce::Font& font, const juce::String& text, int maxWidth, float maxHeight, int mode);

    /** Text height modes of getTextHeight. */
    enum TextHeightMode
    {
        fontHeightMode = 0,   ///< the font height
        ascentMode = 1,       ///< the font's ascent
        tallestInkMode = 2,   ///< the tallest ink of the text's characters, whole pixels up
        averageInkMode = 3    ///< the average ink height of the characters, in 0.05 steps
    };

    /** The height of a text measured in one of the modes above. */
    static float getTextHeight (const juce::Font& font, const juce::String& text, int mode);

    /** The font table of that name ("Japanese", "Cyrillic"), built on first use; nullptr
        for no name, an unknown name, or a table whose face is not installed. */
    static const std::map<int, juce::Font>* buildFontTable (const char* name);

    /** Reads the installed face of that name into the process, privately (the table of
        VornFaces says which one); false when it is not installed. */
    static bool loadPrivateFontFile (const std::string& faceName);

    //==============================================================================
    // Shared static fonts (owned here; handed out by the themes by pointer).
    static juce::Font* m_codentBold22;
    static juce::Font* m_codentBold14;
    static juce::Font* m_gothamBook14a;
    static juce::Font* m_gothamMedium14;
    static juce::Font* m_codentBold14b;
    static juce::Font* m_gothamBook18a;
    static juce::Font* m_gothamBold18;
    static juce::Font* m_gothamBook12;
    static juce::Font* m_gothamBook10;
    static juce::Font* m_gothamBold10;
    static juce::Font* m_gothamMedium9;
    static juce::Font* m_gothamMedium12a;
    static juce::Font* m_gothamMedium11;
    static juce::Font* m_gothamBook11;
    static juce::Font* m_codent11;
    static juce::Font* m_gothamMedium12b;
    static juce::Font* m_gothamBook22;
    static juce::Font* m_gothamBook18b;
    static juce::Font* m_gothamBold16;
    static juce::Font* m_gothamBook14b;
    static juce::Font* m_tradeGothic14a;
    static juce::Font* m_tradeGothic14b;
    static juce::Font* m_tradeGothic10;
    static juce::Font* m_tradeGothicBold10;
    static juce::Font* m_tradeGothic14c;
    static juce::Font* m_tradeGothic18;
    static juce::Font* m_tradeGothicBold16;

private:
    VornFonts() = delete;
};
} // namespace Linkora
