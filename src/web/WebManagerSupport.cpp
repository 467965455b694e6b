#include "WebManagerSupport.h"
#include "core/Log.h"
#include "platform/OutsideText.h"
#include "platform/WebBrowser.h"

#include <juce_events/juce_events.h>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace Linkora
{
static constexpr const char* kLogSource = "WebManagerSupport";

namespace
{
std::mutex launcherMutex;
std::function<void (const juce::String&)> browserLauncher;

std::mutex secretsMutex;
std::deque<juce::String> knownSecrets;
constexpr size_t maxKnownSecrets = 64;
constexpr int shortestKnownSecret = 4;

std::string prefixOf (const std::string& secret)
{
    return secretPrefix (textFromOutside (secret)).toStdString();
}

// The three forms that redactSecrets cuts. Each scanner looks for its form from `at` and
// answers where the match begins, where its value begins and ends, and where the match ends
// (what lies between the value's end and the match's end, a closing quote or "</", stays).
struct Match
{
    size_t begin = std::string::npos, valueBegin = 0, valueEnd = 0, end = 0;
};

bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isWordCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/** The length of the first of `words` written at `at` (letter case ignored); 0 for none. */
size_t wordAt (const std::string& text, size_t at, std::initializer_list<const char*> words)
{
    for (const auto* word : words)
    {
        const auto length = std::char_traits<char>::length (word);
        if (text.size() - at < length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
        {
            const char c = text[at + i];
            same = (c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c) == word[i];
        }
        if (same)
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

// A JSON member: "name" blanks : blanks "value, the closing quote optional.
Match findJsonMember (const std::string& text, size_t from)
{
    for (auto at = text.find ('"', from); at != std::string::npos; at = text.find ('"', at + 1))
    {
        const auto name = wordAt (text, at + 1, { "access_token", "refresh_token", "onetimetoken", "token", "pin", "hash" });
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
        const auto name = wordAt (text, at + 1, { "token", "pin", "hash" });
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

// Replaces the value of every match by its prefix, keeping the rest of the match around it.
std::string redactMatches (const std::string& text, Match (*find) (const std::string&, size_t))
{
    std::string out;
    out.reserve (text.size());
    size_t done = 0;
    for (auto m = find (text, 0); m.begin != std::string::npos; m = find (text, m.end))
    {
        out.append (text, done, m.valueBegin - done);
        out += prefixOf (text.substr (m.valueBegin, m.valueEnd - m.valueBegin));
        out.append (text, m.valueEnd, m.end - m.valueEnd);
        done = m.end;
    }
    out.append (text, done, std::string::npos);
    return out;
}
} // namespace

juce::String secretPrefix (const juce::String& secret)
{
    if (secret.isEmpty())
        return {};
    const int shown = juce::jmin (4, secret.length() / 3);
    return secret.substring (0, shown) + "...";
}

juce::String redactSecrets (const juce::String& text)
{
    // The closing quote or tag is optional: an answer cut short still hides its value.
    // Each form is cut in a pass of its own over the result of the one before.
    auto redacted = text.toStdString();
    for (auto* find : { &findJsonMember, &findXmlElement, &findQuotedPin })
        redacted = redactMatches (redacted, find);
    return textFromOutside (redacted);
}

void noteSecret (const juce::String& secret)
{
    if (secret.length() < shortestKnownSecret)
        return;
    std::lock_guard<std::mutex> guard (secretsMutex);
    for (auto it = knownSecrets.begin(); it != knownSecrets.end(); ++it)
        if (*it == secret)
        {
            knownSecrets.erase (it);
            break;
        }
    knownSecrets.push_back (secret);
    if (knownSecrets.size() > maxKnownSecrets)
        knownSecrets.pop_front();
}

juce::String clearLogText (const juce::String& text)
{
    auto clear = redactSecrets (text);
    std::lock_guard<std::mutex> guard (secretsMutex);
    for (const auto& secret : knownSecrets)
        clear = clear.replace (secret, secretPrefix (secret));
    return clear;
}

bool isOnMessageThread()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages != nullptr && messages->isThisTheMessageThread();
}

bool waitBySleeping (const std::function<bool()>& finished, int limitMs)
{
    constexpr int sliceMs = 20;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;
    for (;;)
    {
        if (finished())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (sliceMs));
    }
}

void launchInBrowser (const juce::String& url)
{
    std::function<void (const juce::String&)> launcher;
    {
        std::lock_guard<std::mutex> guard (launcherMutex);
        launcher = browserLauncher;
    }
    if (launcher)
        launcher (url);
    else if (! Platform::openInBrowser (url))
        LK_LOG (LogError, "no browser could be started for a web page\n");
}

void setBrowserLauncher (std::function<void (const juce::String&)> launcher)
{
    std::lock_guard<std::mutex> guard (launcherMutex);
    browserLauncher = std::move (launcher);
}
} // namespace Linkora
