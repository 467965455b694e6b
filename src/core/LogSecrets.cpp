#include "LogSecrets.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <shared_mutex>

namespace Linkora::LogSecrets
{
namespace
{
std::shared_mutex notedMutex;
std::deque<std::string> notedSecrets;
constexpr size_t mostNotedSecrets = 64;
constexpr size_t shortestNotedSecret = 4;
// A noted secret at least this long is cut even inside other text: it cannot be part of
// an ordinary word or number by chance.
constexpr size_t longSecret = 12;
constexpr size_t shortestCredential = 8;

// Longest first where one key begins another, so that "pinhash" is not read as "pin".
constexpr std::initializer_list<const char*> memberKeys = { "access_token", "accesstoken",  "refresh_token", "refreshtoken",
                                                            "onetimetoken", "one_time_token", "pin_hash",     "pinhash",
                                                            "password",     "passwd",         "client_secret", "token",
                                                            "pin",          "hash" };
constexpr std::initializer_list<const char*> credentialWords = { "authorization", "bearer" };

char lower (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }
bool isAlnum (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isWordCharacter (char c) { return isAlnum (c) || c == '_'; }
bool isKeyCharacter (char c) { return isWordCharacter (c) || c == '-'; }
bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/** The length of the first of `words` written at `at` (letter case ignored); 0 for none. */
size_t wordAt (const std::string& text, size_t at, std::initializer_list<const char*> words)
{
    for (const auto* word : words)
    {
        const auto length = std::char_traits<char>::length (word);
        if (text.size() - at < length)
            continue;
        size_t i = 0;
        while (i < length && lower (text[at + i]) == word[i])
            ++i;
        if (i == length)
            return length;
    }
    return 0;
}

size_t skipBlanks (const std::string& text, size_t at)
{
    while (at < text.size() && isBlank (text[at]))
        ++at;
    return at;
}

/** The end of a value: the first of `stops` from `at`, or the text's end. */
size_t valueEnd (const std::string& text, size_t at, const char* stops)
{
    const auto found = text.find_first_of (stops, at);
    return found == std::string::npos ? text.size() : found;
}

// What ends an unquoted value in a query, a form body or a header.
constexpr const char* unquotedValueStops = "&\"'<>,;)]} \t\n\v\f\r";

/** True when some key or credential word starts a word somewhere in the text: the quick
    look that spares ordinary lines the scanners. */
bool hasCandidateWord (const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at)
    {
        switch (lower (text[at]))
        {
            case 'a': case 'b': case 'c': case 'h': case 'o': case 'p': case 'r': case 't':
                if ((at == 0 || ! isWordCharacter (text[at - 1]))
                    && (wordAt (text, at, memberKeys) != 0 || wordAt (text, at, credentialWords) != 0))
                    return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// Each scanner looks for its form from `at` and answers where the match begins, where its
// value begins and ends, and where the match ends (what lies between the value's end and
// the match's end, a closing quote or "</", stays).
struct Match
{
    size_t begin = std::string::npos, valueBegin = 0, valueEnd = 0, end = 0;
};

// A JSON member: "name" blanks : blanks "value, the closing quote optional.
Match findJsonMember (const std::string& text, size_t from)
{
    for (auto at = text.find ('"', from); at != std::string::npos; at = text.find ('"', at + 1))
    {
        const auto name = wordAt (text, at + 1, memberKeys);
        auto i = at + 1 + name;
        if (name == 0 || i >= text.size() || text[i] != '"')
            continue;
        i = skipBlanks (text, i + 1);
        if (i >= text.size() || text[i] != ':')
            continue;
        i = skipBlanks (text, i + 1);
        if (i >= text.size() || text[i] != '"')
            continue;
        Match m { at, i + 1, valueEnd (text, i + 1, "\""), 0 };
        m.end = m.valueEnd + (m.valueEnd < text.size() ? 1 : 0);
        return m;
    }
    return {};
}

// An XML element: <name>value, then "</" when it follows.
Match findXmlElement (const std::string& text, size_t from)
{
    for (auto at = text.find ('<', from); at != std::string::npos; at = text.find ('<', at + 1))
    {
        const auto name = wordAt (text, at + 1, memberKeys);
        const auto i = at + 1 + name;
        if (name == 0 || i >= text.size() || text[i] != '>')
            continue;
        Match m { at, i + 1, valueEnd (text, i + 1, "<"), 0 };
        m.end = m.valueEnd + (text.compare (m.valueEnd, 2, "</") == 0 ? 2 : 0);
        return m;
    }
    return {};
}

// A PIN quoted in free text: the word "pin", blanks, a quote, the value, a closing quote
// (either kind) when there is one.
Match findQuotedPin (const std::string& text, size_t from)
{
    for (auto at = from; at < text.size(); ++at)
    {
        if (wordAt (text, at, { "pin" }) == 0 || (at > 0 && isWordCharacter (text[at - 1])))
            continue;
        const auto i = skipBlanks (text, at + 3);
        if (i >= text.size() || (text[i] != '\'' && text[i] != '"'))
            continue;
        Match m { at, i + 1, valueEnd (text, i + 1, "'\""), 0 };
        m.end = m.valueEnd + (m.valueEnd < text.size() ? 1 : 0);
        return m;
    }
    return {};
}

/** A value from `at` to its closing quote when it opens with one, else to its first stop. */
Match valueFrom (const std::string& text, size_t begin, size_t at)
{
    if (at < text.size() && (text[at] == '"' || text[at] == '\''))
    {
        const char quote[] = { text[at], '\0' };
        Match m { begin, at + 1, valueEnd (text, at + 1, quote), 0 };
        m.end = m.valueEnd + (m.valueEnd < text.size() ? 1 : 0);
        return m;
    }
    return { begin, at, valueEnd (text, at, unquotedValueStops), 0 };
}

// A form field, URL query parameter or attribute: name=value, the name standing on its
// own ("last-sync-token=" is a counter, not a token).
Match findAssignment (const std::string& text, size_t from)
{
    for (auto at = text.find ('=', from); at != std::string::npos; at = text.find ('=', at + 1))
    {
        auto start = at;
        while (start > from && isKeyCharacter (text[start - 1]))
            --start;
        if (start == at || wordAt (text, start, memberKeys) != at - start)
            continue;
        auto m = valueFrom (text, start, at + 1);
        if (m.valueEnd == m.valueBegin)
            continue;
        m.end = std::max (m.end, m.valueEnd);
        return m;
    }
    return {};
}

// An "Authorization" header (its scheme word, such as "Bearer", kept) or a "Bearer" credential.
Match findCredential (const std::string& text, size_t from)
{
    for (auto at = from; at < text.size(); ++at)
    {
        const auto word = wordAt (text, at, credentialWords);
        if (word == 0 || (at > 0 && isWordCharacter (text[at - 1])) || (at + word < text.size() && isWordCharacter (text[at + word])))
            continue;
        auto i = at + word;
        if (word == std::char_traits<char>::length ("authorization"))
        {
            i = skipBlanks (text, i);
            if (i >= text.size() || (text[i] != ':' && text[i] != '='))
                continue;
            i = skipBlanks (text, i + 1);
            auto scheme = i;
            while (scheme < text.size() && isLetter (text[scheme]))
                ++scheme;
            if (scheme > i && scheme < text.size() && (text[scheme] == ' ' || text[scheme] == '\t'))
                i = skipBlanks (text, scheme);
        }
        else
        {
            if (i >= text.size() || (text[i] != ' ' && text[i] != '\t'))
                continue;
            i = skipBlanks (text, i);
        }
        auto m = valueFrom (text, at, i);
        // A credential is one long word; "the bearer of bad news" holds none.
        if (m.valueEnd - m.valueBegin < shortestCredential)
            continue;
        m.end = std::max (m.end, m.valueEnd);
        return m;
    }
    return {};
}

/** True when a value is already a prefix that a line was given: cutting it again would
    only shorten the prefix a reader matches against. */
bool isPrefixAlready (const std::string& text, size_t begin, size_t end)
{
    return end - begin >= 3 && end - begin <= 7 && text.compare (end - 3, 3, "...") == 0;
}

// Replaces the value of every match by its prefix, keeping the rest of the match around it.
std::string redactMatches (const std::string& text, Match (*find) (const std::string&, size_t))
{
    auto m = find (text, 0);
    if (m.begin == std::string::npos)
        return text;
    std::string out;
    out.reserve (text.size());
    size_t done = 0;
    for (; m.begin != std::string::npos; m = find (text, m.end))
    {
        out.append (text, done, m.valueBegin - done);
        if (isPrefixAlready (text, m.valueBegin, m.valueEnd))
            out.append (text, m.valueBegin, m.valueEnd - m.valueBegin);
        else
            out += prefix (text.substr (m.valueBegin, m.valueEnd - m.valueBegin));
        out.append (text, m.valueEnd, m.end - m.valueEnd);
        done = m.end;
    }
    out.append (text, done, std::string::npos);
    return out;
}

bool standsAlone (const std::string& text, size_t at, size_t length)
{
    return (at == 0 || ! isAlnum (text[at - 1])) && (at + length >= text.size() || ! isAlnum (text[at + length]));
}

void cutNotedSecret (std::string& text, const std::string& secret)
{
    std::string cut;
    for (auto at = text.find (secret); at != std::string::npos; at = text.find (secret, at + 1))
    {
        if (secret.size() < longSecret && ! standsAlone (text, at, secret.size()))
            continue;
        if (cut.empty())
            cut = prefix (secret);
        text.replace (at, secret.size(), cut);
        at += cut.size() - 1;
    }
}

bool isUtf8Continuation (char c) { return ((unsigned char) c & 0xC0) == 0x80; }
} // namespace

std::string prefix (const std::string& secret)
{
    if (secret.empty())
        return {};
    const auto characters = (size_t) std::count_if (secret.begin(), secret.end(), [] (char c) { return ! isUtf8Continuation (c); });
    const auto shown = std::min<size_t> (4, characters / 3);
    size_t end = 0;
    for (size_t counted = 0; end < secret.size(); ++end)
        if (! isUtf8Continuation (secret[end]) && counted++ == shown)
            break;
    return secret.substr (0, end) + "...";
}

std::string redactKeyForms (const std::string& text)
{
    if (! hasCandidateWord (text))
        return text;
    // Each form is cut in a pass of its own over the result of the one before; the closing
    // quote or tag is optional, so an answer cut short still hides its value.
    auto redacted = text;
    for (auto* find : { &findJsonMember, &findXmlElement, &findQuotedPin, &findAssignment, &findCredential })
        redacted = redactMatches (redacted, find);
    return redacted;
}

std::string redact (const std::string& text)
{
    auto redacted = redactKeyForms (text);
    std::shared_lock<std::shared_mutex> guard (notedMutex);
    for (const auto& secret : notedSecrets)
        cutNotedSecret (redacted, secret);
    return redacted;
}

bool holdsSecret (const std::string& text) { return redact (text) != text; }

bool isCredentialHeader (const std::string& name)
{
    const auto first = name.find_first_not_of (" \t");
    const auto last = name.find_last_not_of (" \t");
    if (first == std::string::npos)
        return false;
    std::string key;
    for (auto at = first; at <= last; ++at)
        key += lower (name[at]);
    for (const char* credential : { "pin", "authorization", "proxy-authorization", "cookie" })
        if (key == credential)
            return true;
    return false;
}

void note (const std::string& secret)
{
    if (secret.size() < shortestNotedSecret)
        return;
    std::unique_lock<std::shared_mutex> guard (notedMutex);
    const auto known = std::find (notedSecrets.begin(), notedSecrets.end(), secret);
    if (known != notedSecrets.end())
        notedSecrets.erase (known);
    notedSecrets.push_back (secret);
    if (notedSecrets.size() > mostNotedSecrets)
        notedSecrets.pop_front();
}

void forgetAll()
{
    std::unique_lock<std::shared_mutex> guard (notedMutex);
    notedSecrets.clear();
}
} // namespace Linkora::LogSecrets
