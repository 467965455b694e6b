// A key that a language's catalogue lacks is shown on screen as the bare key whenever the
// compiled catalogue misses it, so every catalogue must give text for every key the
// English one has. These tests read the catalogues as they are in the source tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Linkora::Test
{
namespace
{
/** One message of a .po catalogue as msgfmt will compile it. */
struct PoMessage
{
    std::vector<std::string> texts; ///< msgstr, or msgstr[0], msgstr[1]... for plural forms
    bool fuzzy = false;             ///< msgfmt leaves fuzzy messages out of the compiled catalogue
};

using PoCatalogue = std::map<std::string, PoMessage>; // by msgid, "context\x04msgid" with a msgctxt

std::string unquote (const std::string& quoted)
{
    std::string text;
    const auto first = quoted.find ('"');
    const auto last = quoted.rfind ('"');
    if (first == std::string::npos || last <= first)
        return text;
    for (auto i = first + 1; i < last; ++i)
    {
        char c = quoted[i];
        if (c == '\\' && i + 1 < last)
        {
            c = quoted[++i];
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
        }
        text += c;
    }
    return text;
}

/** Reads the messages of a .po text; the header (msgid "") is left out. */
PoCatalogue parsePo (std::istream& in)
{
    PoCatalogue catalogue;
    std::string context, id;
    std::vector<std::string> texts;
    bool fuzzy = false, hasId = false, inTexts = false;
    std::string* field = nullptr;

    const auto finish = [&] {
        if (hasId && ! id.empty())
            catalogue[context.empty() ? id : context + '\x04' + id] = PoMessage { texts, fuzzy };
        context.clear();
        id.clear();
        texts.clear();
        fuzzy = hasId = inTexts = false;
        field = nullptr;
    };
    const auto startsWith = [] (const std::string& line, const char* word) { return line.rfind (word, 0) == 0; };

    std::string line;
    while (std::getline (in, line))
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        const auto start = line.find_first_not_of (" \t");
        line = start == std::string::npos ? std::string() : line.substr (start);

        if (line.empty())
        {
            finish();
        }
        else if (line[0] == '#')
        {
            if (inTexts)
                finish();
            if (startsWith (line, "#,") && line.find ("fuzzy") != std::string::npos)
                fuzzy = true;
        }
        else if (line[0] == '"')
        {
            if (field != nullptr)
                *field += unquote (line);
        }
        else if (startsWith (line, "msgctxt"))
        {
            if (inTexts)
                finish();
            context = unquote (line);
            field = &context;
        }
        else if (startsWith (line, "msgid_plural"))
        {
            field = nullptr; // the plural key does not name the message
        }
        else if (startsWith (line, "msgid"))
        {
            if (inTexts)
                finish();
            id = unquote (line);
            hasId = true;
            field = &id;
        }
        else if (startsWith (line, "msgstr"))
        {
            inTexts = true;
            texts.push_back (unquote (line));
            field = &texts.back();
        }
    }
    finish();
    return catalogue;
}

PoCatalogue parsePoText (const std::string& text)
{
    std::istringstream in (text);
    return parsePo (in);
}

/** The printf conversions of a text in order ("sd" for "%s ... %d"); "%%" is none. */
std::string conversions (const std::string& text)
{
    std::string found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%')
        {
            if (text[i + 1] != '%')
                found += text[i + 1];
            ++i;
        }
    return found;
}

/** What keeps each English key from reaching the screen in the other catalogue's language,
    one line per key naming the catalogue and the key. */
std::vector<std::string> findGaps (const std::string& name, const PoCatalogue& english, const PoCatalogue& other)
{
    std::vector<std::string> gaps;
    for (const auto& [key, englishMessage] : english)
    {
        const auto found = other.find (key);
        if (found == other.end())
        {
            gaps.push_back (name + " lacks \"" + key + "\"");
            continue;
        }
        const PoMessage& message = found->second;
        bool empty = message.texts.empty();
        for (const auto& text : message.texts)
            empty = empty || text.empty();
        if (empty)
            gaps.push_back (name + " has an empty text for \"" + key + "\"");
        else if (message.fuzzy)
            gaps.push_back (name + " marks \"" + key + "\" fuzzy, so it is not compiled");
        // The program fills a text's "%s" and "%d" in turn: a translation that takes other
        // ones than the English text would lose the device's name or show a bare "%s".
        else if (message.texts.size() == 1 && englishMessage.texts.size() == 1
                 && conversions (message.texts[0]) != conversions (englishMessage.texts[0]))
            gaps.push_back (name + " takes \"" + conversions (message.texts[0]) + "\" in its text for \"" + key + "\", English \""
                            + conversions (englishMessage.texts[0]) + "\"");
    }
    return gaps;
}

const char* const header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

struct GapCase
{
    const char* what;
    const char* english;
    const char* other;
    std::vector<std::string> gaps;
};

const GapCase gapCases[] = {
    { "complete", "msgid \"A::one\"\nmsgstr \"One\"\n\nmsgid \"A::two\"\nmsgstr \"Two\"\n",
      "msgid \"A::two\"\nmsgstr \"Zwei\"\n\nmsgid \"A::one\"\nmsgstr \"Eins\"\n\nmsgid \"A::only-here\"\nmsgstr \"Extra\"\n", {} },
    { "missing key", "msgid \"A::one\"\nmsgstr \"One\"\n\nmsgid \"A::two %s\"\nmsgstr \"Two %s\"\n",
      "msgid \"A::one\"\nmsgstr \"Eins\"\n", { "xx.po lacks \"A::two %s\"" } },
    { "empty text", "msgid \"A::one\"\nmsgstr \"One\"\n", "msgid \"A::one\"\nmsgstr \"\"\n",
      { "xx.po has an empty text for \"A::one\"" } },
    { "text on continuation lines", "msgid \"A::one\"\nmsgstr \"One\"\n", "msgid \"A::one\"\nmsgstr \"\"\n\"Eins \"\n\"und mehr\"\n", {} },
    { "key split over lines", "msgid \"A::one, two\"\nmsgstr \"One\"\n", "msgid \"\"\n\"A::one, \"\n\"two\"\nmsgstr \"Eins\"\n", {} },
    { "escaped quote in the key", "msgid \"A::say \\\"hi\\\"\"\nmsgstr \"Hi\"\n", "msgid \"A::say \\\"hi\\\"\"\nmsgstr \"Hallo\"\n", {} },
    { "fuzzy translation", "msgid \"A::one\"\nmsgstr \"One\"\n", "#, fuzzy\nmsgid \"A::one\"\nmsgstr \"Eins\"\n",
      { "xx.po marks \"A::one\" fuzzy, so it is not compiled" } },
    { "fuzzy flag of the message before does not carry over", "msgid \"A::one\"\nmsgstr \"One\"\n\nmsgid \"A::two\"\nmsgstr \"Two\"\n",
      "#, fuzzy\nmsgid \"A::two\"\nmsgstr \"Zwei\"\n\nmsgid \"A::one\"\nmsgstr \"Eins\"\n",
      { "xx.po marks \"A::two\" fuzzy, so it is not compiled" } },
    { "obsolete message", "msgid \"A::one\"\nmsgstr \"One\"\n", "#~ msgid \"A::one\"\n#~ msgstr \"Eins\"\n", { "xx.po lacks \"A::one\"" } },
    { "other context", "msgid \"A::one\"\nmsgstr \"One\"\n", "msgctxt \"menu\"\nmsgid \"A::one\"\nmsgstr \"Eins\"\n",
      { "xx.po lacks \"A::one\"" } },
    { "a name the translation lost", "msgid \"A::hi %s\"\nmsgstr \"Hi %s, 100%% done\"\n", "msgid \"A::hi %s\"\nmsgstr \"Hallo, 100%% fertig\"\n",
      { "xx.po takes \"\" in its text for \"A::hi %s\", English \"s\"" } },
    { "conversions swapped", "msgid \"A::n\"\nmsgstr \"%s has %d\"\n", "msgid \"A::n\"\nmsgstr \"%d bei %s\"\n",
      { "xx.po takes \"ds\" in its text for \"A::n\", English \"sd\"" } },
    { "one empty plural form", "msgid \"A::%d item\"\nmsgid_plural \"A::%d items\"\nmsgstr[0] \"%d item\"\nmsgstr[1] \"%d items\"\n",
      "msgid \"A::%d item\"\nmsgid_plural \"A::%d items\"\nmsgstr[0] \"%d Teil\"\nmsgstr[1] \"\"\n",
      { "xx.po has an empty text for \"A::%d item\"" } },
};
} // namespace

TEST (CatalogueCompletenessTest, GapsNameTheCatalogueAndTheKey)
{
    for (const auto& c : gapCases)
    {
        SCOPED_TRACE (c.what);
        const PoCatalogue english = parsePoText (std::string (header) + c.english);
        ASSERT_FALSE (english.empty());
        EXPECT_EQ (c.gaps, findGaps ("xx.po", english, parsePoText (std::string (header) + c.other)));
    }
}

TEST (CatalogueCompletenessTest, EveryCatalogueTranslatesEveryEnglishKey)
{
    const std::filesystem::path folder = std::filesystem::path (LINKORA_SOURCE_DIR) / "resources" / "po";
    std::ifstream englishFile (folder / "en.po");
    ASSERT_TRUE (englishFile.good()) << (folder / "en.po");
    const PoCatalogue english = parsePo (englishFile);
    ASSERT_FALSE (english.empty());

    std::vector<std::filesystem::path> catalogues;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        if (entry.path().extension() == ".po")
            catalogues.push_back (entry.path());
    ASSERT_GT (catalogues.size(), 1u) << "no translated catalogue in " << folder;
    std::sort (catalogues.begin(), catalogues.end());

    // English is checked too: it is what every other language falls back to.
    for (const auto& path : catalogues)
    {
        std::ifstream file (path);
        ASSERT_TRUE (file.good()) << path;
        for (const auto& gap : findGaps (path.filename().string(), english, parsePo (file)))
            ADD_FAILURE() << gap;
    }
}

namespace
{
/** Whether a text is a sentence of Latin words: three or more words of two letters or more. A
    catalogue of a language written in other letters that gives such a text as English has it
    has not translated it (a name, a unit or "OK" is no sentence). */
bool isLatinSentence (const std::string& text)
{
    int words = 0, letters = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && std::isalpha ((unsigned char) text[i]))
            ++letters;
        else
        {
            words += letters >= 2 ? 1 : 0;
            letters = 0;
        }
    }
    return words >= 3;
}

/** The keys whose English sentence the other catalogue copies unchanged. */
std::vector<std::string> copiedSentences (const std::string& name, const PoCatalogue& english, const PoCatalogue& other)
{
    std::vector<std::string> copied;
    for (const auto& [key, englishMessage] : english)
        if (const auto found = other.find (key); found != other.end() && found->second.texts == englishMessage.texts
                                                  && englishMessage.texts.size() == 1 && isLatinSentence (englishMessage.texts[0]))
            copied.push_back (name + " copies the English \"" + englishMessage.texts[0] + "\" for \"" + key + "\"");
    return copied;
}
} // namespace

TEST (CatalogueCompletenessTest, ACopiedEnglishSentenceIsFoundButNotANameOrAWord)
{
    const struct
    {
        const char* english;
        const char* other;
        bool copied;
    } cases[] = {
        { "Copyright © 2026 VornNet. All rights reserved.", "Copyright © 2026 VornNet. All rights reserved.", true },
        { "Copyright © 2026 VornNet. All rights reserved.", "Copyright © 2026 VornNet. 無断複写・転載を禁じます。", false },
        { "VornNet Linkora", "VornNet Linkora", false },
        { "OK", "OK", false },
        { "%.2f km", "%.2f km", false },
        { "GPS patch version: %s", "GPS パッチのバージョン: %s", false },
    };
    for (const auto& c : cases)
    {
        const auto po = [] (const char* text) {
            return parsePoText (std::string (header) + "msgid \"A::key\"\nmsgstr \"" + text + "\"\n");
        };
        EXPECT_EQ (copiedSentences ("xx.po", po (c.english), po (c.other)).size(), c.copied ? 1u : 0u) << c.other;
    }
}

// A sentence left in English in a language written in other letters is one a reader of that
// language may not read at all (the about box's copyright line once stood so in Japanese).
TEST (CatalogueCompletenessTest, CataloguesInOtherLettersTranslateEverySentence)
{
    const std::filesystem::path folder = std::filesystem::path (LINKORA_SOURCE_DIR) / "resources" / "po";
    std::ifstream englishFile (folder / "en.po");
    ASSERT_TRUE (englishFile.good()) << (folder / "en.po");
    const PoCatalogue english = parsePo (englishFile);
    for (const char* name : { "ja.po", "ko.po", "ru.po", "zh_CN.po", "zh_TW.po" })
    {
        std::ifstream file (folder / name);
        ASSERT_TRUE (file.good()) << (folder / name);
        for (const auto& copy : copiedSentences (name, english, parsePo (file)))
            ADD_FAILURE() << copy;
    }
}

namespace
{
/** The words of a German text that address the reader familiarly ("du", "dein...", or an
    imperative without "Sie" after it), in order. The catalogue speaks formally throughout. */
std::vector<std::string> familiarWords (const std::string& text)
{
    static const char* const pronouns[] = { "du", "dich", "dir", "dein", "deine", "deinen", "deinem", "deiner", "deines",
                                            "Du", "Dich", "Dir", "Dein", "Deine", "Deinen", "Deinem", "Deiner", "Deines" };
    // The familiar imperatives of the verbs our texts ask the reader to do something with.
    static const char* const imperatives[] = { "Gib", "gib", "Wähle", "wähle", "Prüfe", "prüfe", "Drücke", "drücke",
                                               "Klicke", "klicke", "Schließe", "schließe", "Verbinde", "verbinde",
                                               "Versuche", "versuche", "Stecke", "stecke", "Melde", "melde" };
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i)
    {
        const unsigned char c = i < text.size() ? (unsigned char) text[i] : ' ';
        // Letters, and every byte of a multi-byte UTF-8 character (umlauts).
        if (std::isalpha (c) || c >= 0x80)
            word += (char) c;
        else if (! word.empty())
        {
            words.push_back (word);
            word.clear();
        }
    }
    std::vector<std::string> familiar;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const auto is = [&] (const auto& list) {
            return std::find (std::begin (list), std::end (list), words[i]) != std::end (list);
        };
        if (is (pronouns) || (is (imperatives) && (i + 1 >= words.size() || words[i + 1] != "Sie")))
            familiar.push_back (words[i]);
    }
    return familiar;
}
} // namespace

TEST (CatalogueCompletenessTest, FamiliarAddressIsFoundInGermanText)
{
    const struct
    {
        const char* text;
        std::vector<std::string> familiar;
    } cases[] = {
        { "Geben Sie die Strecke ein, um Ihren Sensor zu kalibrieren.", {} },
        { "Gib die Strecke ein, um deinen Sensor zu kalibrieren.", { "Gib", "deinen" } },
        { "Wähle einen Lauf, dessen Strecke du kennst.", { "Wähle", "du" } },
        { "Dein Sensor hat einen Lauf von %.2f km gemessen.", { "Dein" } },
        { "Bitte prüfen Sie die Strecke.", {} },
        { "Prüfe die Strecke.", { "Prüfe" } },
        // Words that only contain a familiar form stay alone.
        { "Dieses Gerät dient der Dusche.", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.familiar, familiarWords (c.text)) << c.text;
}

TEST (CatalogueCompletenessTest, GermanAddressesTheReaderFormallyThroughout)
{
    std::ifstream file (std::filesystem::path (LINKORA_SOURCE_DIR) / "resources" / "po" / "de.po");
    ASSERT_TRUE (file.good());
    const PoCatalogue german = parsePo (file);
    ASSERT_FALSE (german.empty());
    for (const auto& [key, message] : german)
        for (const auto& text : message.texts)
            for (const auto& word : familiarWords (text))
                ADD_FAILURE() << "de.po says \"" << word << "\" in \"" << text << "\" (" << key << ")";
}
} // namespace Linkora::Test
