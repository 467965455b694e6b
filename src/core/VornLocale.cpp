/*
 * Chooses the program's display language, loads its message catalogue, and formats dates and
 * numbers to match the user's settings or a fixed locale. selectLanguage() gathers the user's
 * language id from options and environment, maps it to a row of the language table, and passes
 * that row to initGettext(), which points gettext at the catalogue and records the row and its
 * font values. The later queries for fonts, word separators and the clock read that recorded
 * state, so they describe the first row, English, until initGettext() has run. Dates follow the
 * time locale instead, which may differ from the display language.
 */
#include "VornLocale.h"

#include "Log.h"
#include "Options.h"
#include "platform/LocaleEnvironment.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <libintl.h>
#include <locale.h>

namespace Linkora
{
static constexpr const char* kLogSource = "VornLocale";

namespace
{
// Windows language ids: the low 10 bits name the language, the bits above its regional variant.
// The sub-language values here are kept in place, unshifted, so Hong Kong's 0x0C00 joined with
// Chinese 0x04 is the full id 0x0C04.
constexpr int langEnglish = 0x09, langGerman = 0x07, langChinese = 0x04, langKorean = 0x12, langJapanese = 0x11,
              langSpanish = 0x0A, langFrench = 0x0C, langItalian = 0x10, langPolish = 0x15, langPortuguese = 0x16,
              langTurkish = 0x1F, langRussian = 0x19;
constexpr int subLanguageTaiwan = 0x0400, subLanguageHongKong = 0x0C00;
constexpr int chineseHongKong = 0x0C04;

// The table row in use. initGettext() clamps it before storing, so readers may index the table
// without a range check.
std::atomic<int> currentIndex { 0 };

// Spanish of Spain, 0x0C0A, gives 0x0A.
int primaryOf (int langId) { return langId & 0x3FF; }

struct LanguageName
{
    const char* language;
    int primary;
};

// The languages of the table by their ISO 639 code.
constexpr LanguageName languageNames[] = {
    { "en", langEnglish },  { "de", langGerman },  { "zh", langChinese },  { "ko", langKorean },
    { "ja", langJapanese }, { "es", langSpanish }, { "fr", langFrench },   { "it", langItalian },
    { "pl", langPolish },   { "pt", langPortuguese }, { "tr", langTurkish }, { "ru", langRussian },
};

struct TerritoryId
{
    const char* languageAndTerritory;
    int langId;
};

// Full language ids of the common territories; another territory counts as the language alone.
constexpr TerritoryId territoryIds[] = {
    { "en_US", 0x0409 }, { "en_GB", 0x0809 }, { "en_AU", 0x0C09 }, { "en_CA", 0x1009 }, { "de_DE", 0x0407 },
    { "de_CH", 0x0807 }, { "de_AT", 0x0C07 }, { "zh_TW", 0x0404 }, { "zh_CN", 0x0804 }, { "zh_HK", 0x0C04 },
    { "zh_SG", 0x1004 }, { "zh_MO", 0x1404 }, { "ko_KR", 0x0412 }, { "ja_JP", 0x0411 }, { "es_ES", 0x0C0A },
    { "es_MX", 0x080A }, { "fr_FR", 0x040C }, { "fr_BE", 0x080C }, { "fr_CA", 0x0C0C }, { "fr_CH", 0x100C },
    { "it_IT", 0x0410 }, { "it_CH", 0x0810 }, { "pl_PL", 0x0415 }, { "pt_BR", 0x0416 }, { "pt_PT", 0x0816 },
    { "tr_TR", 0x041F }, { "ru_RU", 0x0419 },
};

/** Splits "ll_TT.codeset@modifier" into its language and territory. */
void splitLocaleName (const juce::String& name, juce::String& language, juce::String& territory)
{
    // "de_AT.UTF-8@euro" gives "de" and "AT"; a name without "_" gives an empty territory.
    const juce::String base = name.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);
    language = base.upToFirstOccurrenceOf ("_", false, false).toLowerCase();
    territory = base.fromFirstOccurrenceOf ("_", false, false).toUpperCase();
}

bool isNeutralLocaleName (const juce::String& name)
{
    // The last test takes in names such as "C.UTF-8".
    return name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith ("C.");
}

/** The short date format to use when the user's locale is not installed. */
juce::String defaultDateFormat (const juce::String& language, const juce::String& territory)
{
    if (language == "en")
        return territory.isEmpty() || territory == "US" ? "%m/%d/%Y" : "%d/%m/%Y";
    if (language == "de" || language == "pl" || language == "ru" || language == "tr")
        return "%d.%m.%Y";
    if (language == "zh" || language == "ja")
        return "%Y/%m/%d";
    if (language == "fr" && territory == "CA")
        return "%Y-%m-%d";
    if (language == "es" || language == "fr" || language == "it" || language == "pt")
        return "%d/%m/%Y";
    return "%Y-%m-%d";
}

/** The locale named for dates (LC_ALL, LC_TIME, LANG). */
juce::String getDateLocaleName() { return Platform::getTimeLocaleName(); }

/** Whether the language has a catalogue of its own; the rows of Italian, Turkish and
    Chinese (Hong Kong) read the English one. */
bool hasOwnCatalogue (int langId)
{
    // Hong Kong is excluded by its full id, so the other Chinese ids still count. An id of 0
    // stands for a language the table does not know.
    const int primary = primaryOf (langId);
    return langId != 0 && primary != langItalian && primary != langTurkish && langId != chineseHongKong;
}

/** The language id of the first entry of a colon-separated list ("nl:de_AT:en") that has a
    catalogue of its own, as gettext would fall back along the list; 0 when none has. */
int langIdOfLanguageList (const juce::String& list)
{
    // For "nl:de_AT:en", "nl" is unknown and gives 0, so "de_AT" wins with 0x0C07. For "it:fr"
    // Italian is passed over, as its row reads the English catalogue, and French is taken.
    for (const auto& entry : juce::StringArray::fromTokens (list, ":", ""))
        if (const int langId = VornLocale::langIdForLocaleName (entry.trim()); hasOwnCatalogue (langId))
            return langId;
    return 0;
}

/** The forced language id, else the one named by the option "language", else the user's:
    the list in LANGUAGE before the messages locale, as gettext programs read them (the list
    counts only while the messages locale is not the neutral "C" one). Of the two options the
    one set by the higher source wins. */
int getUserLangId()
{
    const auto* options = Options::getInstance();
    const int forced = options->getIntOption ("windows-locale");
    const int named = langIdOfLanguageList (options->getStringOption ("language"));
    // The comparison is strict: when both options come from the same source, a usable "language"
    // beats "windows-locale". A "language" that names no usable catalogue gives 0 and leaves the
    // forced id in charge.
    const bool forcedWins = forced > 0 && (named == 0 || options->getOptionSource ("windows-locale") > options->getOptionSource ("language"));
    if (forcedWins)
        return forced & 0xFFFF;
    if (named != 0)
        return named;
    const juce::String messagesLocale = Platform::getMessagesLocaleName();
    if (! isNeutralLocaleName (messagesLocale))
        if (const int preferred = langIdOfLanguageList (Platform::getPreferredLanguages()); preferred != 0)
            return preferred;
    // A neutral or unknown locale gives 0 here, which chooseLanguageIndex() maps to English.
    return VornLocale::langIdForLocaleName (messagesLocale);
}

int findRowByLangId (int langId, bool primaryOnly)
{
    // The first fitting row wins, so the order of the table decides matches by language alone: any
    // Chinese id finds the Simplified row, which stands before the Traditional one.
    const auto& table = VornLocale::getLanguageTable();
    for (int i = 0; i < (int) table.size(); ++i)
        if (primaryOnly ? primaryOf (table[i].langId) == primaryOf (langId) : table[i].langId == langId)
            return i;
    return -1;
}

// The month is checked before it indexes the array of month lengths. By the leap-year rule 29
// February exists in 2000 but not in 1900.
bool isValidDate (int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int daysInMonth[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= daysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
}

/** Calls visit (conversion character) for each strftime conversion of a pattern and
    literal (character) for each character outside them. */
template <typename ConversionVisitor, typename LiteralVisitor>
void walkDatePattern (const juce::String& pattern, ConversionVisitor visit, LiteralVisitor literal)
{
    auto p = pattern.getCharPointer();
    while (! p.isEmpty())
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c != '%')
        {
            literal (c);
            continue;
        }
        // Skips flags, widths and the E and O modifiers, so "%-d" is visited as 'd' and "%Ey" as
        // 'y'. "%%" is visited as the conversion '%', not as a literal.
        while (! p.isEmpty() && juce::String ("_-0^#123456789EO").containsChar (*p))
            ++p;
        // A pattern that breaks off after '%' ends without a visit.
        if (p.isEmpty())
            return;
        visit (p.getAndAdvance());
    }
}

locale_t getCLocale()
{
    // Made once on first use and kept for the life of the program, so callers must not free it.
    static const locale_t cLocale = ::newlocale (LC_ALL_MASK, "C", (locale_t) 0);
    return cLocale;
}

struct FontValues
{
    const char* face = nullptr;
    const char* script = nullptr;
    double value = 0.0;
};
// Set by initGettext(). The pointers lead to string literals of the static language table, so
// nothing here is owned, and a null face or script means that the row names none.
FontValues fontValues;
} // namespace

//==============================================================================
const std::vector<LanguageRow>& VornLocale::getLanguageTable()
{
    // The order of the rows matters: chooseLanguageIndex() returns rows 0, 3, 7 and 11 by number
    // and getWordSeparator() tests 2, 3, 5 and 6. A row that is added, moved or removed must keep
    // those numbers right. Rows for languages without a catalogue of their own carry the code
    // "en".
    static const std::vector<LanguageRow> table {
        { 0x0009, "en", nullptr, nullptr, 0.0 },        { 0x0007, "de", nullptr, nullptr, 0.0 },
        { 0x0804, "zh_CN", "SimHei", nullptr, 0.0 },    { 0x0404, "zh_TW", "PMingLiU", nullptr, 0.0 },
        { 0x0C04, "en", nullptr, nullptr, 0.0 },        { 0x0412, "ko", "Dotum", nullptr, 0.0 },
        { 0x0411, "ja", "Meiryo", "Japanese", 0.0 },    { 0x000A, "es", nullptr, nullptr, 0.0 },
        { 0x000C, "fr", nullptr, nullptr, 0.0 },        { 0x0010, "en", nullptr, nullptr, 0.0 },
        { 0x0015, "pl", nullptr, "Cyrillic", 0.0 },     { 0x0416, "pt_BR", nullptr, nullptr, 0.0 },
        { 0x001F, "en", nullptr, nullptr, 0.0 },        { 0x0019, "ru", nullptr, "Cyrillic", 0.0 },
    };
    return table;
}

int VornLocale::langIdForLocaleName (const juce::String& localeName)
{
    juce::String language, territory;
    splitLocaleName (localeName, language, territory);
    int primary = 0;
    for (const auto& name : languageNames)
        if (language == name.language)
            primary = name.primary;
    if (primary == 0)
        return 0;
    // Without a territory the key is "de_", which no entry has, so the bare language id 0x07 is
    // returned; "de_LU" ends the same way, while "de_AT" gives 0x0C07.
    const juce::String key = language + "_" + territory;
    for (const auto& entry : territoryIds)
        if (key == entry.languageAndTerritory)
            return entry.langId;
    return primary;
}

// The special cases come before the table search, because the table also has rows that would match
// Italian, Turkish or Hong Kong directly. What they leave is matched by full id, then by language
// alone, and finally falls to English.
int VornLocale::chooseLanguageIndex (int langId, int regionalLangId)
{
    const int l = langId & 0xFFFF;
    const int primary = primaryOf (l);
    const int subLanguage = l & 0xFC00;

    const auto chooseEnglishForHongKong = [] {
        LK_LOG (LogInfo, "Loading English rather than Chinese (Hong Kong) Language settings\n");
        return 0;
    };

    if (primary == langItalian || primary == langTurkish)
    {
        LK_LOG (LogInfo, "Mapping LangID %u to English\n", (unsigned) primary);
        LK_LOG (LogInfo, "Loading English rather than %s Language settings\n",
                primary == langItalian ? "Italian" : "Turkish");
        return 0;
    }
    if (primary == langSpanish)
    {
        LK_LOG (LogInfo, "Loading Spanish (Latin American) Language Settings\n");
        return 7;
    }
    // The language must be tested too: the same upper bits mean Spain in 0x0C0A and Austria in
    // 0x0C07.
    if (primary == langChinese && subLanguage == subLanguageHongKong)
        return chooseEnglishForHongKong();
    if (primary == langChinese && subLanguage == subLanguageTaiwan)
    {
        // A user with Taiwanese messages but Hong Kong dates, such as LANG=zh_TW with
        // LC_TIME=zh_HK, gets English as well.
        if ((regionalLangId & 0xFFFF) == chineseHongKong)
            return chooseEnglishForHongKong();
        LK_LOG (LogInfo, "Loading Chinese (Trad.) Language Settings\n");
        return 3;
    }
    if (primary == langPortuguese)
    {
        LK_LOG (LogInfo, "Loading Portuguese (Brazil) Language Settings\n");
        return 11;
    }

    // Rows such as Korean (0x0412) match here. German of Germany, 0x0407, does not, as its row
    // holds the bare 0x0007; the search by language below finds it.
    if (const int exact = findRowByLangId (l, false); exact >= 0)
    {
        LK_LOG (LogInfo, "Exact match found: %d, %s\n", l, getLanguageTable()[exact].code);
        LK_LOG (LogInfo, "PRIMARYLANGID: %d, SUBLANGID: %d\n", primary, l >> 10);
        return exact;
    }
    // Singapore's 0x1004 has no row of its own and lands on row 2, Simplified Chinese.
    if (const int byPrimary = findRowByLangId (l, true); byPrimary >= 0)
    {
        if (primary == langChinese)
            LK_LOG (LogInfo, "PRIMARYLANGID match: LANG_CHINESE.  Defaulting to SUBLANG_CHINESE_SIMPLIFIED\n");
        return byPrimary;
    }
    LK_LOG (LogInfo, "No PRIMARYLANGID matched, using ENGLISH locale\n");
    return 0;
}

int VornLocale::selectLanguage()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int langId = getUserLangId();
    LK_LOG (LogDebug, "LCID = %d\n", langId);
    // The time locale serves as the regional setting, which matters only for telling Hong Kong
    // users among those with Taiwanese Chinese.
    const int index = chooseLanguageIndex (langId, langIdForLocaleName (Platform::getTimeLocaleName()));
    initGettext (index);
    return index;
}

void VornLocale::initGettext (int index)
{
    // The catalogues are expected in a folder "mo" beside the executable.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("mo");
    initGettext (index, folder);
}

void VornLocale::initGettext (int index, const juce::File& catalogueFolder)
{
    const auto& table = getLanguageTable();
    // An index outside the table is moved to the nearest row: -1 becomes the first, 99 the last.
    index = juce::jlimit (0, (int) table.size() - 1, index);
    currentIndex.store (index);

    // Catalogues are chosen by the language list, not by an installed locale: the program
    // offers its languages whether or not the system has their locales.
    if (! Platform::useNeutralUtf8Locale())
        LK_LOG (LogWarning, "initGettext: no UTF-8 locale available\n");
    const juce::String code = table[index].code;
    // English follows as the second choice, as in "de:en", so a text missing from the German
    // catalogue is looked up in the English one before its key is shown.
    Platform::setMessageLanguages (code == "en" ? code : code + ":en");

    ::bindtextdomain (textDomain, catalogueFolder.getFullPathName().toRawUTF8());
    ::textdomain (textDomain);
    ::bind_textdomain_codeset (textDomain, "UTF-8");

    fontValues = { table[index].fontFace, table[index].scriptName, table[index].fontValue };
}

int VornLocale::getLanguageIndex() { return currentIndex.load(); }
const char* VornLocale::getFontFace() { return fontValues.face; }
const char* VornLocale::getScriptName() { return fontValues.script; }
double VornLocale::getFontValue() { return fontValues.value; }

juce::String VornLocale::getLocaleName()
{
    // Works from the user's id, not from the row in use, so the two can differ: Taiwanese messages
    // with Hong Kong dates give "zh_TW" here although the program shows English. Portuguese of
    // Portugal finds its row by language and gives "pt_BR".
    const int langId = getUserLangId();
    int row = findRowByLangId (langId, false);
    if (row < 0)
        row = findRowByLangId (langId, true);
    return row >= 0 ? juce::String (getLanguageTable()[row].code) : juce::String ("en");
}

juce::String VornLocale::translate (const char* key)
{
    if (key == nullptr)
        return {};
    // gettext hands back the key itself when no catalogue has it, so a missing translation shows
    // as its key.
    return juce::String::fromUTF8 (::dgettext (textDomain, key));
}

juce::String VornLocale::getWordSeparator()
{
    const int index = currentIndex.load();
    // The rows of Simplified and Traditional Chinese, Korean and Japanese, whose words are joined
    // without a space.
    return index == 2 || index == 3 || index == 5 || index == 6 ? juce::String() : juce::String (" ");
}

juce::String VornLocale::getMenuSeparator() { return juce::String::fromUTF8 ("\xc2\xbb"); }

bool VornLocale::readsTwentyFourHourClock()
{
    // Their catalogues have no words of their own for AM and PM: a 12-hour clock would show
    // the English ones.
    static const juce::StringArray twentyFourHourCodes { "de", "fr", "pl", "pt_BR", "ru" };
    // Looks at the row's code, so the Italian and Turkish rows, which show English texts, also
    // keep the 12-hour clock.
    return twentyFourHourCodes.contains (getLanguageTable()[(size_t) currentIndex.load()].code);
}

//==============================================================================
juce::String VornLocale::getShortDateFormat()
{
    const juce::String name = getDateLocaleName();
    juce::String language, territory;
    // With no real time locale the dates follow the display language: the row "zh_CN" splits into
    // "zh" and "CN" and gives "%Y/%m/%d", and "en" has no territory and gives the US order.
    if (isNeutralLocaleName (name))
    {
        splitLocaleName (getLanguageTable()[currentIndex.load()].code, language, territory);
        return defaultDateFormat (language, territory);
    }
    if (const juce::String installed = Platform::getInstalledDateFormat (name); installed.isNotEmpty())
        return installed;
    // The locale is named but not installed, so the pattern is taken from its name: "en_GB.UTF-8"
    // gives "%d/%m/%Y".
    splitLocaleName (name, language, territory);
    return defaultDateFormat (language, territory);
}

juce::String VornLocale::dateOrderOfPattern (const juce::String& pattern)
{
    juce::String order;
    // Adds each letter at its first appearance, so a repeated field does not change the order.
    const auto note = [&order] (const char* letters) {
        for (const char* l = letters; *l != 0; ++l)
            if (! order.containsChar (*l))
                order << *l;
    };
    walkDatePattern (
        pattern,
        [&] (juce::juce_wchar c) {
            switch (c)
            {
                case 'd': case 'e': note ("d"); break;
                case 'm': case 'b': case 'B': case 'h': note ("m"); break;
                case 'y': case 'Y': case 'C': case 'G': case 'g': note ("y"); break;
                // %D is strftime's short form of %m/%d/%y, and %F that of %Y-%m-%d, so each fixes
                // the whole order at once.
                case 'D': note ("mdy"); break;
                case 'F': note ("ymd"); break;
                default: break;
            }
        },
        [] (juce::juce_wchar) {});
    // "%d.%m.%Y" gives "dmy". A pattern that lacks a field, or hides them in a conversion such as
    // %x, does not reach three letters and gets "ymd".
    return order.length() == 3 ? order : juce::String ("ymd");
}

juce::String VornLocale::dateSeparatorOfPattern (const juce::String& pattern)
{
    // Each separator found replaces the one before, so the last in the pattern wins: "%d.%m-%Y"
    // gives "-". A pattern with none of the three keeps "/".
    juce::String separator ("/");
    const auto take = [&separator] (juce::juce_wchar c) {
        if (c == '/' || c == '.' || c == '-')
            separator = juce::String::charToString (c);
    };
    walkDatePattern (
        pattern,
        [&] (juce::juce_wchar c) {
            if (c == 'D')
                take ('/');
            else if (c == 'F')
                take ('-');
        },
        take);
    return separator;
}

juce::String VornLocale::getDateOrder() { return dateOrderOfPattern (getShortDateFormat()); }

// Despite the name this returns the separator alone, "." for "%d.%m.%Y"; getDateOrder() gives the
// order that goes with it.
juce::String VornLocale::getDateFormatPattern() { return dateSeparatorOfPattern (getShortDateFormat()); }

juce::String VornLocale::formatUserDate (int year, int month, int day)
{
    // 29 February 2023 gives an empty text.
    if (! isValidDate (year, month, day))
        return {};
    return Platform::formatDate (getDateLocaleName(), getShortDateFormat(), year, month, day);
}

//==============================================================================
juce::String VornLocale::formatString (const char* format, ...)
{
    if (format == nullptr)
        return {};
    char buffer[2048];
    va_list args;
    va_start (args, format);
    // Returns the length the whole text would have had, not what was stored; a value of 2048 or
    // more therefore means that the text was cut to 2047 bytes.
    const int written = std::vsnprintf (buffer, sizeof (buffer), format, args);
    va_end (args);
    if (written < 0)
        return {};

    size_t length = juce::jmin ((size_t) written, sizeof (buffer) - 1);
    if ((size_t) written >= sizeof (buffer))
    {
        // Cut before a character whose bytes did not all fit.
        size_t lead = length;
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so that the byte before `lead` is
        // the first byte of the last character.
        while (lead > 0 && (((unsigned char) buffer[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0)
        {
            const unsigned char first = (unsigned char) buffer[lead - 1];
            const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            // If only E2 82 of the three-byte euro sign fitted, `length` is 2047 and `lead` stops
            // at 2046. Two bytes are there where three are needed, so the text is cut to 2045
            // bytes, just before the sign.
            if (length - (lead - 1) < needed)
                length = lead - 1;
        }
    }
    return juce::String::fromUTF8 (buffer, (int) length);
}

double VornLocale::parseNumber (const juce::String& text)
{
    // The fixed "C" locale makes "1.5" read the same under a locale with a decimal comma. Reading
    // stops at the first character that does not fit: "12abc" gives 12, and a text without a
    // number gives 0, which callers cannot tell from a real zero.
    return ::strtod_l (text.toRawUTF8(), nullptr, getCLocale());
}

juce::String VornLocale::formatNumber (double value)
{
    // Large enough because the value is first rounded to single precision: the largest such number
    // has 39 digits before the point, plus a sign, the point and six decimals.
    char buffer[100];
    // snprintf takes its decimal point from the current locale. uselocale() changes the calling
    // thread alone, and the previous locale must be put back before returning, or later formatting
    // on this thread would stay in "C".
    const locale_t previous = ::uselocale (getCLocale());
    // Values beyond single precision print as infinity, as the rounding would give them.
    const float rounded = std::isfinite (value) && std::fabs (value) > (double) std::numeric_limits<float>::max()
                              ? std::copysign (std::numeric_limits<float>::infinity(), (float) (value > 0 ? 1 : -1))
                              : (float) value;
    // Prints six decimals of the rounded value, so digits past single precision are lost: 16777217
    // comes out as "16777216.000000".
    std::snprintf (buffer, sizeof (buffer), "%f", (double) rounded);
    ::uselocale (previous);
    return buffer;
}
} // namespace Linkora
