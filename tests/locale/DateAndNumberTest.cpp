/*
 * Checks how dates, formatted texts and numbers come out under different locale settings. The date
 * tests set locale variables or the chosen language and then ask VornLocale for the order, the
 * separator and a formatted date. Their fixture points LOCPATH at an empty folder, so the fallback
 * rules apply until a test compiles a locale into it. Environment, options, language and numeric
 * locale belong to the whole process, so what a test changes has to be put back before the next
 * one runs.
 */
#include "LocaleTestSupport.h"

#include "core/Options.h"
#include "core/VornLocale.h"

#include <clocale>

namespace Linkora::Test
{
namespace
{
// The order is the letters d, m and y as the parts appear in the pattern; the separator is a
// single character.
struct PatternCase
{
    const char* pattern;
    const char* order;
    const char* separator;
};

// "%D" and "%F" stand for whole dates, "%m/%d/%y" and "%Y-%m-%d", and must be read as such. "%B"
// counts as the month like "%m", and the E and O modifiers of the last row are passed over. Where
// no separator is found, "/" is expected.
const PatternCase patternCases[] = {
    { "%d.%m.%Y", "dmy", "." },
    { "%Y-%m-%d", "ymd", "-" },
    { "%m/%d/%y", "mdy", "/" },
    { "%d/%m/%Y", "dmy", "/" },
    { "%D", "mdy", "/" },
    { "%F", "ymd", "-" },
    { "%e.%m.%Y", "dmy", "." },
    { "%-d/%-m/%Y", "dmy", "/" },           // the "-" flag is no separator
    { "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "ymd", "/" }, // literal text is skipped
    { "%d de %B de %Y", "dmy", "/" },       // so are literal letters ("de")
    { "%d.%m-%Y", "dmy", "-" },             // the last separator wins
    { "%d/%m", "ymd", "/" },                // not all three parts: the default order
    { "", "ymd", "/" },
    { "%Ey-%Om-%Od", "ymd", "-" },
};

// The members are built before SetUp and destroyed after TearDown, so the test's environment is
// still in force while TearDown resets the language.
class DateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops options left by an earlier test, such as a "windows-locale" that would choose the
        // language.
        Options::deleteInstance();
        // An empty locale folder: no locale but the built-in ones is installed.
        noLocales.getFile().createDirectory();
        environment.set ("LOCPATH", noLocales.getFile().getFullPathName().toRawUTF8());
    }
    void TearDown() override
    {
        // Goes back to language 0, since a test may have selected German through selectLanguage().
        VornLocale::initGettext (0, juce::File (LINKORA_BIN_DIR).getChildFile ("mo"));
        Options::deleteInstance();
    }

    ScopedEnvironment environment = makeCleanLocaleEnvironment();
    // Only a unique name at first; SetUp makes the folder.
    juce::TemporaryFile noLocales;
};
} // namespace

TEST (DatePatternTest, OrderAndSeparatorOfAPattern)
{
    for (const auto& c : patternCases)
    {
        // One row holds bytes outside ASCII, which juce::String takes correctly only through
        // fromUTF8.
        const juce::String pattern = juce::String::fromUTF8 (c.pattern);
        EXPECT_EQ (juce::String (c.order), VornLocale::dateOrderOfPattern (pattern)) << c.pattern;
        EXPECT_EQ (juce::String (c.separator), VornLocale::dateSeparatorOfPattern (pattern)) << c.pattern;
    }
}

TEST_F (DateTest, LocaleThatIsNotInstalledUsesItsLanguagesDefault)
{
    // The region counts as well as the language: en_US and en_GB differ in order.
    struct Case
    {
        const char* lcTime;
        const char* order;
        const char* separator;
        const char* date; // 5 March 2024
    } cases[] = {
        { "de_DE.UTF-8", "dmy", ".", "05.03.2024" },
        { "en_US.UTF-8", "mdy", "/", "03/05/2024" },
        { "en_GB.UTF-8", "dmy", "/", "05/03/2024" },
        { "ja_JP.UTF-8", "ymd", "/", "2024/03/05" },
        { "ko_KR.UTF-8", "ymd", "-", "2024-03-05" },
        { "fr_CA.UTF-8", "ymd", "-", "2024-03-05" },
        { "ru_RU.UTF-8", "dmy", ".", "05.03.2024" },
        { "nl_NL.UTF-8", "ymd", "-", "2024-03-05" },
    };
    // LANG stays German throughout, so a lookup that ignored LC_TIME would give "dmy" and "." and
    // fail every row but de_DE and ru_RU.
    environment.set ("LANG", "de_DE.UTF-8");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lcTime);
        // Nothing is initialised again between rows, so a changed variable has to take effect on
        // the next call.
        environment.set ("LC_TIME", c.lcTime);
        EXPECT_EQ (juce::String (c.order), VornLocale::getDateOrder());
        // Despite its name, this is expected to return the separator alone, "." for de_DE, and not
        // a whole pattern.
        EXPECT_EQ (juce::String (c.separator), VornLocale::getDateFormatPattern());
        EXPECT_EQ (juce::String (c.date), VornLocale::formatUserDate (2024, 3, 5));
    }
}

TEST_F (DateTest, LcAllWinsOverLcTimeForDates)
{
    environment.set ("LC_TIME", "de_DE.UTF-8");
    environment.set ("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ (juce::String ("mdy"), VornLocale::getDateOrder());
}

TEST_F (DateTest, WithoutAUserLocaleTheChosenLanguageDecides)
{
    // C.UTF-8 names no user's language, so it counts as no choice and leaves the decision to the
    // program's language.
    environment.set ("LANG", "C.UTF-8");
    // 1031 is the Windows identifier of German. It must be set before selectLanguage(), which acts
    // on it.
    ASSERT_TRUE (Options::getInstance()->setOptionFromText ("windows-locale", "1031", OptionSource::CommandLine));
    VornLocale::selectLanguage();
    EXPECT_EQ (juce::String ("dmy"), VornLocale::getDateOrder());
    EXPECT_EQ (juce::String ("28.02.2023"), VornLocale::formatUserDate (2023, 2, 28));

    // The option still says 1031 here; only the active language has changed, and the order follows
    // it.
    VornLocale::initGettext (0, juce::File (LINKORA_BIN_DIR).getChildFile ("mo"));
    EXPECT_EQ (juce::String ("mdy"), VornLocale::getDateOrder());
}

TEST_F (DateTest, ImpossibleDatesAreNotFormatted)
{
    environment.set ("LC_TIME", "de_DE.UTF-8");
    // A real leap day first, which shows that the empty results below come from the dates and not
    // from the locale. 1900 is among them because a century year is a leap year only when 400
    // divides it.
    EXPECT_EQ (juce::String ("29.02.2024"), VornLocale::formatUserDate (2024, 2, 29));
    for (auto [y, m, d] : { std::tuple { 2023, 2, 29 }, { 2024, 13, 1 }, { 2024, 4, 31 }, { 2024, 0, 10 }, { 1900, 2, 29 } })
        EXPECT_EQ (juce::String(), VornLocale::formatUserDate (y, m, d)) << y << "-" << m << "-" << d;
}

TEST_F (DateTest, InstalledLocaleGivesItsOwnFormat)
{
    // en_GB's own short format writes a two-digit year, unlike the fallback table.
    const juce::File locales = noLocales.getFile();
    if (! compileLocale (locales, "en_GB", "en_GB.UTF-8"))
        GTEST_SKIP() << "localedef could not build en_GB (package 'locales' missing?)";
    environment.set ("LC_TIME", "en_GB.UTF-8");
    EXPECT_EQ (juce::String ("%d/%m/%y"), VornLocale::getShortDateFormat());
    // The fallback for en_GB has this order too; only the two-digit year shows that the installed
    // locale was used.
    EXPECT_EQ (juce::String ("dmy"), VornLocale::getDateOrder());
    EXPECT_EQ (juce::String ("05/03/24"), VornLocale::formatUserDate (2024, 3, 5));
}

//==============================================================================
TEST (FormatStringTest, FormatsAndCutsLongTextAtACharacterBoundary)
{
    EXPECT_EQ (juce::String ("7 items, 2.50"), VornLocale::formatString ("%d items, %.2f", 7, 2.5));

    const juce::String e = juce::String::fromUTF8 ("\xc3\xa9"); // two bytes in UTF-8
    juce::String longText;
    for (int i = 0; i < 1100; ++i)
        longText << e;
    const juce::String cut = VornLocale::formatString ("%s", longText.toRawUTF8());
    // The text is 2200 bytes long and the limit is 2047, as the ASCII case below shows. A cut
    // there would split the 1024th character, so 1023 whole ones remain: 2046 bytes.
    EXPECT_EQ (2046u, cut.getNumBytesAsUTF8());
    EXPECT_EQ (1023, cut.length());
    EXPECT_TRUE (cut.containsOnly (e));

    const juce::String ascii = VornLocale::formatString ("%s", juce::String::repeatedString ("x", 5000).toRawUTF8());
    EXPECT_EQ (2047, ascii.length());
}

TEST (NumberConversionTest, PointAndSinglePrecisionWhateverTheNumericLocale)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    ScopedEnvironment environment ({ { "LOCPATH", folder.getFile().getFullPathName().toRawUTF8() } });
    // A comma-decimal numeric locale must not leak into the conversion.
    const bool haveGerman = compileLocale (folder.getFile(), "de_DE", "de_DE.UTF-8")
                            && std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    EXPECT_DOUBLE_EQ (3.25, VornLocale::parseNumber ("3.25"));
    EXPECT_DOUBLE_EQ (-1500.5, VornLocale::parseNumber ("  -1500.5"));
    // Reading stops at the comma. Under the German numeric locale a plain strtod would give 3.25
    // here and 3 for "3.25" above.
    EXPECT_DOUBLE_EQ (3.0, VornLocale::parseNumber ("3,25"));
    EXPECT_EQ (juce::String ("0.333333"), VornLocale::formatNumber (1.0 / 3.0));
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. 1e300 below is beyond its
    // range and becomes infinity.
    EXPECT_EQ (juce::String ("16777216.000000"), VornLocale::formatNumber (16777217.0)); // rounded to single precision
    EXPECT_EQ (juce::String ("0.100000"), VornLocale::formatNumber (0.1));
    EXPECT_EQ (juce::String ("inf"), VornLocale::formatNumber (1e300));

    // Must come before the skip, which returns from the test and would leave later tests with the
    // German decimal comma.
    std::setlocale (LC_NUMERIC, "C");
    // The checks above have run by now, and their failures still count; the skip only reports that
    // the comma case was not covered.
    if (! haveGerman)
        GTEST_SKIP() << "checked in the C numeric locale only: localedef could not build de_DE";
}
} // namespace Linkora::Test
