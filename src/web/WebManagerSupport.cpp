#include "WebManagerSupport.h"

#include <juce_events/juce_events.h>
#include <chrono>
#include <deque>
#include <mutex>
#include <regex>
#include <thread>

namespace Linkora
{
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
    return secretPrefix (juce::String::fromUTF8 (secret.c_str())).toStdString();
}

// Replaces group 2 of every match by its prefix, keeping groups 1 and 3 around it.
std::string redactMatches (const std::string& text, const std::regex& pattern)
{
    std::string out;
    auto begin = text.cbegin();
    for (std::sregex_iterator it (text.cbegin(), text.cend(), pattern), end; it != end; ++it)
    {
        const auto& m = *it;
        out.append (begin, m[0].first);
        out += m[1].str() + prefixOf (m[2].str()) + m[3].str();
        begin = m[0].second;
    }
    out.append (begin, text.cend());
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
    static const std::regex jsonMember (R"re(("(?:access_token|refresh_token|onetimetoken|token|pin|hash)"\s*:\s*")([^"]*)("?))re",
                                        std::regex::icase);
    static const std::regex xmlElement (R"re((<(?:token|pin|hash)>)([^<]*)((?:</)?))re", std::regex::icase);
    static const std::regex quotedPin (R"re((\bpin\s*['"])([^'"]*)(['"]?))re", std::regex::icase);
    auto redacted = text.toStdString();
    for (const auto* pattern : { &jsonMember, &xmlElement, &quotedPin })
        redacted = redactMatches (redacted, *pattern);
    return juce::String::fromUTF8 (redacted.c_str());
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

bool waitKeepingMessagesFlowing (const std::function<bool()>& finished, int limitMs)
{
    constexpr int sliceMs = 20;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;
    for (;;)
    {
        if (finished())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        // Once the program has been told to quit, the loop returns at once: sleep instead.
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        const bool pumped = messages != nullptr && messages->isThisTheMessageThread() && messages->runDispatchLoopUntil (sliceMs);
        if (! pumped)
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
    else
        juce::URL (url).launchInDefaultBrowser();
}

void setBrowserLauncher (std::function<void (const juce::String&)> launcher)
{
    std::lock_guard<std::mutex> guard (launcherMutex);
    browserLauncher = std::move (launcher);
}
} // namespace Linkora
