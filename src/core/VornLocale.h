#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Linkora
{
/** One of the user-interface languages the program offers. */
struct LanguageRow
{
    int langId;             ///< Windows-style language id (primary language in the low 10 bits)
    const char* code;       ///< catalogue and per-language resource code ("de", "zh_CN")
    const char* fontFace;   ///< typeface the screens need for the language, or nullptr
    const char* scriptName; ///< script name for the font manager, or nullptr
    double fontValue;       ///< font adjustment for the font manager
};

/**
    The user-interface language and the locale helpers of the screens.

    The language is one of the rows of getLanguageTable(), chosen once at start-up from the
    option "windows-locale" (a Windows language id; 0 or less means "not forced") or the
    option "language" (a language list such as "de" or "nl:de"), or else from the user's
    environment as gettext programs read it: the first language of the LANGUAGE list that
    has a catalogue here, then the messages locale (LC_ALL, LC_MESSAGES, LANG). Translations are the
    gettext catalogues "mo/<code>/LC_MESSAGES/vornlinkora.mo" beside the executable; a
    message missing from the chosen language's catalogue falls back to the English one.

    Numbers are never localised: the numeric category stays "C".
*/
class VornLocale
{
public:
    /** The message domain of the program's catalogues. */
    static constexpr const char* textDomain = "vornlinkora";

    /** The 14 language rows; the row index is the program's language index. */
    static const std::vector<LanguageRow>& getLanguageTable();

    /** Chooses the language from the option and the environment and calls initGettext with
        the catalogue folder beside the executable. Returns the language index.
        Message thread, once at start-up. */
    static int selectLanguage();

    /** The language index for a language id (the forced or the user's language); the user's
        regional locale id decides between Traditional Chinese and English for Taiwan.
        Logs how it chose. Any thread. */
    static int chooseLanguageIndex (int langId, int regionalLangId);

    /** The Windows-style language id of a POSIX locale name ("de_DE.UTF-8" gives 0x0407,
        "de" 0x0007); 0 for "C", "POSIX", an empty name or a language outside the table. */
    static int langIdForLocaleName (const juce::String& localeName);

    /** Stores the index and its font values, switches the character and message categories
        to UTF-8 and binds the text domain to the catalogue folder (default: "mo" beside the
        executable). Message thread. */
    static void initGettext (int index);
    static void initGettext (int index, const juce::File& catalogueFolder);

    /** The language index chosen last (0 before any choice). Any thread. */
    static int getLanguageIndex();

    /** The chosen row's typeface, script name (nullptr when none) and font value. */
    static const char* getFontFace();
    static const char* getScriptName();
    static double getFontValue();

    /** The language code for per-language texts and images: the row of the forced or the
        user's language id by exact id, else by primary language, else "en". Any thread. */
    static juce::String getLocaleName();

    /** The translation of a message key; the English text when the chosen language has none;
        the key itself when no catalogue has it. Any thread. */
    static juce::String translate (const char* key);

    /** "" for Chinese, Korean and Japanese, which need no blank between words; " " otherwise. */
    static juce::String getWordSeparator();

    /** The separator between menu levels in screen texts. */
    static juce::String getMenuSeparator();

    /** Whether the chosen language's users read the time of day on a 24-hour clock, with no
        AM or PM (German, French, Polish, Brazilian Portuguese, Russian). */
    static bool readsTwentyFourHourClock();

    //==============================================================================
    /** The user's short date format as a strftime pattern: that of the locale named for
        dates (LC_ALL, LC_TIME, LANG) when it is installed, else a per-language default for
        that locale's language, or for the chosen language when the name gives none. */
    static juce::String getShortDateFormat();

    /** "dmy", "mdy", "ymd"... the order of day, month and year in the user's short date
        format; "ymd" when it does not hold all three. */
    static juce::String getDateOrder();

    /** The date separator of the user's short date format: the last of "/", "." and "-" in
        it, "/" when it has none. */
    static juce::String getDateFormatPattern();

    /** The date in the user's short date format; empty when it cannot be formatted. */
    static juce::String formatUserDate (int year, int month, int day);

    /** The order and the separator of a strftime date pattern (as the two functions above). */
    static juce::String dateOrderOfPattern (const juce::String& pattern);
    static juce::String dateSeparatorOfPattern (const juce::String& pattern);

    //==============================================================================
    /** printf formatting into a text of at most 2047 bytes, cut at a character boundary. */
    static juce::String formatString (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 1, 2)))
#endif
        ;

    /** Parses a number with a point as the decimal separator, whatever the locale. */
    static double parseNumber (const juce::String& text);

    /** The number rounded to single precision and printed as "%f" in the "C" form. */
    static juce::String formatNumber (double value);

private:
    VornLocale() = delete;
};
} // namespace Linkora
