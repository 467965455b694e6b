/*
 * Checks how VornLocale turns the environment variables and the two language options into a row of
 * its language table, a locale name and a loaded message catalogue. The LanguageTest cases mostly
 * set variables or options, let selectLanguage() or initialiseLanguage() choose, and compare the
 * index, the name and the log lines. The TranslationTest cases skip the choice: they hand
 * initGettext() a row and a folder, then read texts through translate(). The chosen row and its
 * catalogue are shared by the whole process, so both fixtures go back to row 0 in TearDown, and a
 * ScopedEnvironment member restores the variables.
 */
#include "LocaleTestSupport.h"

#include "core/Language.h"
#include "core/Options.h"
#include "core/VornLocale.h"

namespace Linkora::Test
{
namespace
{
// Starts with the locale variables unset and the log open, because several cases prove which rule
// made the choice by the line it logged.
class LanguageTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        open();
    }
    // Row 0 is English. Putting it back keeps the last language of one test from leaking into the
    // next, which may call translate() without choosing first.
    void TearDown() override
    {
        VornLocale::initGettext (0, catalogueFolder());
        LogTest::TearDown();
    }
    // The folder holds one subfolder for each catalogue code, with the messages at
    // code/LC_MESSAGES/vornlinkora.mo.
    static juce::File catalogueFolder() { return juce::File (LINKORA_BIN_DIR).getChildFile ("mo"); }

    struct OptionCase
    {
        const char* value;
        int index;
        const char* localeName;
    };
    /** Each value of the option, given on the command line, chooses the row and the code. */
    void expectChoices (const char* option, std::initializer_list<OptionCase> cases)
    {
        // The values go into the same Options instance one after the other, so a later row also
        // shows that the earlier value no longer counts. A failed ASSERT_TRUE leaves only this
        // helper, not the test that called it, so callers use it as their last step.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (option) + "=" + c.value);
            ASSERT_TRUE (Options::getInstance()->setOptionFromText (option, c.value, OptionSource::CommandLine));
            EXPECT_EQ (c.index, VornLocale::selectLanguage());
            EXPECT_EQ (juce::String (c.localeName), VornLocale::getLocaleName());
        }
    }

    // Built before SetUp() and destroyed after TearDown(), so the variables stay under the test's
    // control throughout. The function's result is constructed directly in this member; a
    // temporary copy would put the old variables back in its destructor.
    ScopedEnvironment environment = makeCleanLocaleEnvironment();
};

// One value of LANG and what must follow from it. The catalogue code is read from the table row,
// while the locale name comes from getLocaleName(); they agree in these rows but are separate
// answers, as the Taiwan and Hong Kong case further down shows.
struct LanguageCase
{
    const char* lang;
    int index;
    const char* catalogueCode;
    const char* localeName;
    const char* logLine; // a line the choice must log; nullptr: none of the special ones
};

// The rows cover four outcomes: an exact match, a match on the primary language alone (de_AT gives
// row 1, zh_SG gives Simplified Chinese), a language deliberately sent to English (it, tr, zh_HK),
// and no match at all (nl, C). The ids in the exact-match lines are decimal: 1041 is 0x0411 and
// 2052 is 0x0804.
const LanguageCase languageCases[] = {
    { "de_DE.UTF-8", 1, "de", "de", nullptr },
    { "de_AT", 1, "de", "de", nullptr },
    { "ja_JP.UTF-8", 6, "ja", "ja", "Exact match found: 1041, ja" },
    { "ko_KR.UTF-8", 5, "ko", "ko", "Exact match found: 1042, ko" },
    { "zh_CN.UTF-8", 2, "zh_CN", "zh_CN", "Exact match found: 2052, zh_CN" },
    { "zh_SG.UTF-8", 2, "zh_CN", "zh_CN", "PRIMARYLANGID match: LANG_CHINESE.  Defaulting to SUBLANG_CHINESE_SIMPLIFIED" },
    { "zh_TW.UTF-8", 3, "zh_TW", "zh_TW", "Loading Chinese (Trad.) Language Settings" },
    { "zh_HK.UTF-8", 0, "en", "en", "Loading English rather than Chinese (Hong Kong) Language settings" },
    { "es_ES.UTF-8", 7, "es", "es", "Loading Spanish (Latin American) Language Settings" },
    { "es_MX.UTF-8", 7, "es", "es", "Loading Spanish (Latin American) Language Settings" },
    { "fr_FR.UTF-8", 8, "fr", "fr", nullptr },
    { "fr_CA.UTF-8", 8, "fr", "fr", nullptr },
    { "it_IT.UTF-8", 0, "en", "en", "Loading English rather than Italian Language settings" },
    { "tr_TR.UTF-8", 0, "en", "en", "Loading English rather than Turkish Language settings" },
    { "pl_PL.UTF-8", 10, "pl", "pl", nullptr },
    { "pt_BR.UTF-8", 11, "pt_BR", "pt_BR", "Loading Portuguese (Brazil) Language Settings" },
    { "pt_PT.UTF-8", 11, "pt_BR", "pt_BR", "Loading Portuguese (Brazil) Language Settings" },
    { "ru_RU.UTF-8", 13, "ru", "ru", nullptr },
    { "en_US.UTF-8", 0, "en", "en", nullptr },
    { "en_GB.UTF-8", 0, "en", "en", nullptr },
    { "nl_NL.UTF-8", 0, "en", "en", "No PRIMARYLANGID matched, using ENGLISH locale" },
    { "C", 0, "en", "en", "No PRIMARYLANGID matched, using ENGLISH locale" },
};

// Texts that must be absent when a row has no log line of its own. "Exact match found" is not
// among them, so such a row may still log that.
const char* const specialLines[] = { "Loading ", "Mapping LangID", "No PRIMARYLANGID", "PRIMARYLANGID match" };
} // namespace

TEST_F (LanguageTest, LangChoosesTheRowAndLogsHow)
{
    for (const auto& c : languageCases)
    {
        SCOPED_TRACE (c.lang);
        // Each case needs a fresh log. Without it the Spanish line logged for es_ES would still be
        // there for es_MX, and the count would be 2 instead of 1.
        logFile.deleteFile();
        closeLog();
        open();
        // ScopedEnvironment saves a variable only the first time it is set, so overwriting LANG in
        // each round does not lose the value from before the test.
        environment.set ("LANG", c.lang);

        const int index = VornLocale::selectLanguage();
        EXPECT_EQ (c.index, index);
        // The index is both returned and remembered; later calls such as getLocaleName() take no
        // index, so the two must agree.
        EXPECT_EQ (c.index, VornLocale::getLanguageIndex());
        EXPECT_STREQ (c.catalogueCode, VornLocale::getLanguageTable()[index].code);
        EXPECT_EQ (juce::String (c.localeName), VornLocale::getLocaleName());

        const auto lines = messageLines();
        if (c.logLine != nullptr)
            EXPECT_EQ (1, countLines (lines, c.logLine));
        else
            for (const char* special : specialLines)
                EXPECT_EQ (0, countLines (lines, special)) << special;
    }
}

// Uses Swiss Italian to show that the English fallback goes by the primary language, 16, and not
// by the full locale it_IT.
TEST_F (LanguageTest, ItalianLogsItsPrimaryIdBeforeFallingBackToEnglish)
{
    environment.set ("LANG", "it_CH.UTF-8");
    EXPECT_EQ (0, VornLocale::selectLanguage());
    const auto lines = messageLines();
    ASSERT_EQ (1, countLines (lines, "Mapping LangID 16 to English"));
    EXPECT_EQ (1, countLines (lines, "Loading English rather than Italian Language settings"));
}

TEST_F (LanguageTest, LcAllWinsOverLcMessagesWhichWinsOverLang)
{
    // A null pointer leaves the variable unset. In the second row LC_MESSAGES says French and LANG
    // German, so row 8 can only come from LC_MESSAGES; the third adds Russian in LC_ALL and
    // expects 13.
    struct Case
    {
        const char *lcAll, *lcMessages, *lang;
        int index;
    } cases[] = {
        { nullptr, nullptr, "de_DE.UTF-8", 1 },
        { nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", 8 },
        { "ru_RU.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 13 },
        { "", "fr_FR.UTF-8", "de_DE.UTF-8", 8 }, // set but empty counts as unset
    };
    for (const auto& c : cases)
    {
        // All three are set in every round, nulls included, so that a value from the row before
        // cannot take part.
        environment.set ("LC_ALL", c.lcAll);
        environment.set ("LC_MESSAGES", c.lcMessages);
        environment.set ("LANG", c.lang);
        EXPECT_EQ (c.index, VornLocale::selectLanguage()) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-");
    }
}

// LC_MESSAGES names the language of the messages, while LANG fills in the categories that are not
// set, such as the regional formats. On its own zh_TW would give row 3; the Hong Kong formats turn
// that into row 0.
TEST_F (LanguageTest, TaiwanMessagesWithHongKongRegionalFormatsGiveEnglish)
{
    environment.set ("LC_MESSAGES", "zh_TW.UTF-8");
    environment.set ("LANG", "zh_HK.UTF-8");
    EXPECT_EQ (0, VornLocale::selectLanguage());
    EXPECT_EQ (1, countLines (messageLines(), "Loading English rather than Chinese (Hong Kong) Language settings"));
    // The locale name ignores the Hong Kong rule.
    EXPECT_EQ (juce::String ("zh_TW"), VornLocale::getLocaleName());
}

TEST_F (LanguageTest, ForcedLanguageOverridesTheEnvironment)
{
    // French is used because its row, 8, differs from the English default, 0. A value that is not
    // forced can then be told from one that ended in English.
    environment.set ("LANG", "fr_FR.UTF-8");
    // For 66569, dropping the high bits of 0x10409 leaves 0x0409, which is English. The last two
    // rows come after forced ones, so they also show that setting the option back returns the
    // choice to the environment.
    expectChoices ("windows-locale", {
        { "1049", 13, "ru" },     // 0x0419 Russian
        { "1031", 1, "de" },      // 0x0407 German
        { "3076", 0, "en" },      // 0x0C04 Chinese (Hong Kong)
        { "66569", 0, "en" },     // 0x10409: only the low 16 bits count (0x0409)
        { "0", 8, "fr" },         // not forced: the environment's French
        { "-1", 8, "fr" },
    });
}

// LANGUAGE is a list separated by colons, and the first entry that has a row of its own wins. For
// "nl:de" Dutch has none, so German gives row 1. For "it:tr:fr_CA" the two languages that would
// read English are passed over and French gives 8, whereas an explicit "en" ends the search at
// once.
TEST_F (LanguageTest, LanguageListComesBeforeTheLocaleAsForGettextPrograms)
{
    struct Case
    {
        const char *language, *lcAll, *lang;
        int index;
        const char* localeName;
    } cases[] = {
        { "de:en", nullptr, "en_US.UTF-8", 1, "de" },
        { "nl:de", nullptr, "en_US.UTF-8", 1, "de" },       // past a language without a catalogue
        { "it:tr:fr_CA", nullptr, "en_US.UTF-8", 8, "fr" }, // Italian and Turkish read English's
        { "zh_HK:ja", nullptr, "en_US.UTF-8", 6, "ja" },
        { "pt:en", nullptr, "de_DE.UTF-8", 11, "pt_BR" },
        { "en:de", nullptr, "de_DE.UTF-8", 0, "en" },
        { "de", "ru_RU.UTF-8", "en_US.UTF-8", 1, "de" },    // the list before LC_ALL too
        { "nl:sv", nullptr, "ru_RU.UTF-8", 13, "ru" },      // none offered: the locale decides
        { "", nullptr, "ru_RU.UTF-8", 13, "ru" },
        { "de", "C.UTF-8", "en_US.UTF-8", 0, "en" },        // a neutral locale ignores the list
        { "de", nullptr, nullptr, 0, "en" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language) + " " + (c.lcAll ? c.lcAll : "-") + " " + (c.lang ? c.lang : "-"));
        environment.set ("LANGUAGE", c.language);
        // LC_ALL and LANG are reset together with the list, since they decide whether the list is
        // read at all: with C.UTF-8, or with no locale set, the result is English even when the
        // list says "de".
        environment.set ("LC_ALL", c.lcAll);
        environment.set ("LANG", c.lang);
        EXPECT_EQ (c.index, VornLocale::selectLanguage());
        EXPECT_EQ (juce::String (c.localeName), VornLocale::getLocaleName());
    }
}

// The option takes a single code, a full locale name or a list. Both variables say French, so row
// 8 appears only when the option offered nothing usable, and any other row must have come from the
// option.
TEST_F (LanguageTest, LanguageOptionChoosesTheLanguage)
{
    environment.set ("LANGUAGE", "fr");
    environment.set ("LANG", "fr_FR.UTF-8");
    expectChoices ("language", {
        { "de", 1, "de" },   { "de_DE.UTF-8", 1, "de" }, { "pt_BR", 11, "pt_BR" }, { "nl:ru", 13, "ru" },
        { "zh_TW", 3, "zh_TW" }, { "en_US", 0, "en" },
        { "", 8, "fr" },     // empty: the environment's French
        { "xx", 8, "fr" },   // nothing offered: the environment's
    });
}

// Neither option outranks the other by itself. The two halves swap the sources, and each time the
// one from the command line beats the one from the ini file.
TEST_F (LanguageTest, OfTheTwoLanguageOptionsTheHigherSourceWins)
{
    ASSERT_TRUE (Options::getInstance()->setOptionFromText ("windows-locale", "1049", OptionSource::IniFile)); // Russian
    ASSERT_TRUE (Options::getInstance()->setOptionFromText ("language", "de", OptionSource::CommandLine));
    EXPECT_EQ (1, VornLocale::selectLanguage());
    EXPECT_EQ (juce::String ("de"), VornLocale::getLocaleName());

    // Drops the first half's values. Otherwise the German choice from the command line would still
    // compete with the French one set below.
    Options::deleteInstance();
    ASSERT_TRUE (Options::getInstance()->setOptionFromText ("language", "de", OptionSource::IniFile));
    ASSERT_TRUE (Options::getInstance()->setOptionFromText ("windows-locale", "1036", OptionSource::CommandLine)); // French
    EXPECT_EQ (8, VornLocale::selectLanguage());
    EXPECT_EQ (juce::String ("fr"), VornLocale::getLocaleName());
}

TEST_F (LanguageTest, LanguageListGivesTheShippedCataloguesTexts)
{
    environment.set ("LANGUAGE", "de:en");
    // The list is ignored under a neutral locale, so LANG has to name a real one for "de:en" to
    // take effect.
    environment.set ("LANG", "en_US.UTF-8");
    // Also loads the catalogue of the chosen row, which is why translate() can follow without a
    // call to initGettext().
    VornLocale::selectLanguage();
    const juce::String german = translate ("ButtonText::QUIT");
    // Replaces the German catalogue with the English one, so the German text has to be fetched
    // before this.
    VornLocale::initGettext (0, catalogueFolder());
    const juce::String english = translate ("ButtonText::QUIT");
    EXPECT_NE (english, german);
    EXPECT_EQ (juce::String ("Beenden"), german);
}

// The Portuguese of Portugal shows that the answer is the name of the chosen row, not LANG handed
// back: pt_PT becomes pt_BR, row 11.
TEST_F (LanguageTest, InitialiseLanguageAnswersTheLocaleName)
{
    environment.set ("LANG", "pt_PT.UTF-8");
    EXPECT_EQ (juce::String ("pt_BR"), initialiseLanguage());
    EXPECT_EQ (11, VornLocale::getLanguageIndex());
}

TEST_F (LanguageTest, WordSeparatorIsEmptyOnlyForChineseKoreanAndJapanese)
{
    for (int index = 0; index < (int) VornLocale::getLanguageTable().size(); ++index)
    {
        VornLocale::initGettext (index, catalogueFolder());
        // Rows 2 and 3 are Simplified and Traditional Chinese, 5 is Korean and 6 is Japanese. A
        // change in the order of the language table has to be followed here.
        const bool joined = index == 2 || index == 3 || index == 5 || index == 6;
        EXPECT_EQ (joined ? juce::String() : juce::String (" "), VornLocale::getWordSeparator()) << index;
    }
    // The two bytes are the UTF-8 form of the character U+00BB. They go through fromUTF8 because a
    // plain juce::String literal is expected to be ASCII.
    EXPECT_EQ (juce::String::fromUTF8 ("\xc2\xbb"), VornLocale::getMenuSeparator());
}

// Japanese has a font face and a script name of its own and German has neither. Taking German
// second shows that a null replaces the earlier values instead of leaving them in place.
TEST_F (LanguageTest, FontValuesFollowTheChosenRow)
{
    VornLocale::initGettext (6, catalogueFolder());
    EXPECT_STREQ ("Meiryo", VornLocale::getFontFace());
    EXPECT_STREQ ("Japanese", VornLocale::getScriptName());
    VornLocale::initGettext (1, catalogueFolder());
    EXPECT_EQ (nullptr, VornLocale::getFontFace());
    EXPECT_EQ (nullptr, VornLocale::getScriptName());
}

//==============================================================================
class TranslationTest : public ::testing::Test
{
protected:
    // Loads the shipped English catalogue again, so that a later test does not go on reading from
    // this test's temporary folder.
    void TearDown() override { VornLocale::initGettext (0, juce::File (LINKORA_BIN_DIR).getChildFile ("mo")); }

    ScopedEnvironment environment = makeCleanLocaleEnvironment();
    // Used only for its unique path. TemporaryFile creates nothing itself; compileCatalogue()
    // makes a directory tree there.
    juce::TemporaryFile folder;
};

// The entry with the empty msgid is the header of a .po file. Its charset tells gettext that the
// texts are UTF-8, which the German umlaut below depends on.
const char* const poHeader = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

TEST_F (TranslationTest, MissingMessagesFallBackToEnglishThenToTheKey)
{
    const juce::File mo = folder.getFile();
    ASSERT_TRUE (compileCatalogue (mo, "en", juce::String (poHeader)
                                                 + "msgid \"ButtonText::QUIT\"\nmsgstr \"Quit\"\n\n"
                                                   "msgid \"AlertBox::unexpected-error\"\nmsgstr \"Something broke\"\n"));
    // The second msgstr is empty, which gettext treats as untranslated, so this key must be
    // answered from the English catalogue although German lists it.
    ASSERT_TRUE (compileCatalogue (mo, "de", juce::String::fromUTF8 (poHeader)
                                                 + juce::String::fromUTF8 ("msgid \"ButtonText::QUIT\"\nmsgstr \"Beenden \xc3\xa4\"\n\n"
                                                                           "msgid \"AlertBox::unexpected-error\"\nmsgstr \"\"\n")));

    VornLocale::initGettext (1, mo);
    EXPECT_EQ (juce::String::fromUTF8 ("Beenden \xc3\xa4"), translate ("ButtonText::QUIT"));
    EXPECT_EQ (juce::String ("Something broke"), translate ("AlertBox::unexpected-error"));
    EXPECT_EQ (juce::String ("NetError::not-in-any-catalogue"), translate ("NetError::not-in-any-catalogue"));

    // Switching the language later in the run takes effect.
    VornLocale::initGettext (0, mo);
    EXPECT_EQ (juce::String ("Quit"), translate ("ButtonText::QUIT"));
    // A language without a catalogue reads English.
    VornLocale::initGettext (13, mo);
    EXPECT_EQ (juce::String ("Quit"), translate ("ButtonText::QUIT"));
}

// Plain gettext would pick the catalogue from LANGUAGE and LC_ALL. Both say German here and only a
// French catalogue exists, so "Quitter" appears only if the row given to initGettext() decides.
TEST_F (TranslationTest, TheUsersMessagesLocaleDoesNotDecideTheCatalogue)
{
    const juce::File mo = folder.getFile();
    ASSERT_TRUE (compileCatalogue (mo, "fr", juce::String (poHeader) + "msgid \"ButtonText::QUIT\"\nmsgstr \"Quitter\"\n"));
    environment.set ("LANGUAGE", "de");
    environment.set ("LC_ALL", "de_DE.UTF-8");
    VornLocale::initGettext (8, mo);
    EXPECT_EQ (juce::String ("Quitter"), translate ("ButtonText::QUIT"));
}

// The keys the program shows today; each needs text in every language.
const char* const programKeys[] = {
    "ButtonText::QUIT",
    "LinkoraApp::no-valid-device-plugin",
    "AlertBox::no-config-file",
    "AlertBox::unexpected-error",
    "MainWindow::no-internet-connection",
    "NetError::unexpected-response",
    "NetError::unexpected-data",
    "NetError::Error-returned-from-VornNet",
    "NetError::Error-VornNet-noticed-bad-SN-or-ID",
    "NetError::VornNet is currently unavailable",
    "EscapeHatch::initial-prompt",
    "ButtonText::RESTORE",
    "ButtonText::CANCEL",
    "MainWindow::saving",
    "MainWindow::saved",
    "AlertBox::records-not-saved,disk-full %s",
    "AlertBox::records-not-saved,no-permission %s",
    "AlertBox::records-not-saved %s",
    "AlertBox::page-not-opened,no-browser",
};

TEST_F (TranslationTest, ShippedCataloguesGiveTextForEveryKeyInEveryLanguage)
{
    const juce::File mo = juce::File (LINKORA_BIN_DIR).getChildFile ("mo");
    // Filled before the loop, while English is loaded, because each initGettext() below changes
    // what translate() answers.
    std::map<juce::String, juce::String> english;
    VornLocale::initGettext (0, mo);
    for (const char* key : programKeys)
        english[key] = translate (key);

    for (int index = 0; index < (int) VornLocale::getLanguageTable().size(); ++index)
    {
        const juce::String code = VornLocale::getLanguageTable()[index].code;
        SCOPED_TRACE (code);
        // Checked separately because a missing catalogue falls back to English, and the text
        // checks below would then still pass.
        EXPECT_TRUE (mo.getChildFile (code + "/LC_MESSAGES/vornlinkora.mo").existsAsFile());
        VornLocale::initGettext (index, mo);
        for (const char* key : programKeys)
        {
            const juce::String text = translate (key);
            // Getting the key back means that neither this language nor English has a text for it.
            EXPECT_NE (juce::String (key), text) << key;
            EXPECT_TRUE (text.isNotEmpty()) << key;
            // German, French and Spanish are translated in full.
            if (code == "de" || code == "fr" || code == "es")
            {
                // An untranslated key gives the English text, so a difference from English proves
                // a translation. Other languages may fall back to English and are not held to
                // this.
                EXPECT_NE (english[key], text) << key;
            }
        }
    }
}
} // namespace Linkora::Test
