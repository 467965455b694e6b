#include "WebManagerSupport.h"

#include <mutex>
#include <regex>

namespace Linkora
{
namespace
{
std::mutex launcherMutex;
std::function<void (const juce::String&)> browserLauncher;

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
    static const std::regex jsonMember (R"re(("(?:access_token|refresh_token|onetimetoken|token|pin|hash)"\s*:\s*")([^"]*)("))re",
                                        std::regex::icase);
    static const std::regex xmlElement (R"re((<(?:token|pin|hash)>)([^<]*)(</))re", std::regex::icase);
    auto redacted = redactMatches (text.toStdString(), jsonMember);
    redacted = redactMatches (redacted, xmlElement);
    return juce::String::fromUTF8 (redacted.c_str());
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
