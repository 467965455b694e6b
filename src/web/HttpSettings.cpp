/*
 * Decides whether a request goes through a proxy and which one, and offers the URL helpers that
 * split out host, port and origin. A query builds a short-lived HttpSettings around the URL;
 * findProxy rules out this machine, then missing settings, then the bypass list, and only then
 * picks an entry from the proxy list. URLs, bypass entries and proxy entries pass through the same
 * splitHostPort and parsePort, so brackets, IPv6 literals and bad ports are treated alike in them.
 */
#include "HttpSettings.h"
#include "RunnableSource.h"

#include "core/Log.h"
#include "platform/ProxyEnvironment.h"

namespace Linkora
{
static constexpr const char* kLogSource = "HttpSettings";

namespace
{
/** The authority of a URL: after "//" (or from the start when there is none) up to the
    next "/", "?" or "#". */
juce::String getAuthority (const juce::String& url)
{
    int start = url.indexOf ("//");
    start = start < 0 ? 0 : start + 2;
    int end = url.length();
    for (auto c : { "/", "?", "#" })
    {
        const int at = url.indexOf (start, c);
        if (at >= 0 && at < end)
            end = at;
    }
    return url.substring (start, end);
}

/** Splits "host:port" (with "[v6]:port") into host and port text. A bare IPv6 literal
    (two colons or more, no brackets) is all host. */
void splitHostPort (juce::String hostPort, juce::String& host, juce::String& port)
{
    // The last "@" ends the user info, so an "@" inside a password does not cut the host short.
    if (hostPort.contains ("@"))
        hostPort = hostPort.fromLastOccurrenceOf ("@", false, false);
    if (hostPort.startsWith ("["))
    {
        host = hostPort.substring (1).upToFirstOccurrenceOf ("]", false, false);
        // For "[::1]:8080" rest is ":8080" and the port "8080"; for "[::1]" rest is empty and so
        // is the port.
        const auto rest = hostPort.fromFirstOccurrenceOf ("]", false, false);
        port = rest.startsWith (":") ? rest.substring (1) : juce::String();
        return;
    }
    // First and last colon at different places means at least two colons. "::1" would otherwise be
    // cut at its first colon into an empty host.
    if (hostPort.indexOfChar (':') != hostPort.lastIndexOfChar (':'))
    {
        host = hostPort;
        port = {};
        return;
    }
    host = hostPort.upToFirstOccurrenceOf (":", false, false);
    port = hostPort.contains (":") ? hostPort.fromFirstOccurrenceOf (":", false, false) : juce::String();
}

/** A port written as text: 1 to 65535 in decimal digits, else 0 (refused). */
int parsePort (const juce::String& text)
{
    // Five digits at most keep the conversion below from overflowing, and the digit test refuses
    // signs and spaces. "65535" passes; "65536" gets through here and is refused by the range
    // test.
    if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
        return 0;
    const int value = text.getIntValue();
    return value >= 1 && value <= 65535 ? value : 0;
}

// Meant for hosts that splitHostPort has already separated from their port; with "host:80" the
// port's colon would count as IPv6.
bool isIPv6Literal (const juce::String& host) { return host.containsChar (':'); }
} // namespace

juce::String ProxyChoice::getCurlProxy() const
{
    const auto h = host.contains (":") ? "[" + host + "]" : host;
    return scheme.isEmpty() ? h : scheme + "://" + h;
}

HttpSettings::HttpSettings (const juce::String& url) : m_url (url) {}

int HttpSettings::getDefaultPort (const juce::String& scheme)
{
    const auto s = scheme.toLowerCase();
    if (s == "https")
        return 443;
    if (s == "http")
        return 80;
    // A prefix test, so that variants such as "socks4" and "socks5h" share the port.
    if (s.startsWith ("socks"))
        return 1080;
    return 0;
}

juce::String HttpSettings::getUrlHost (const juce::String& url)
{
    juce::String host, port;
    splitHostPort (getAuthority (url), host, port);
    return host.toLowerCase();
}

int HttpSettings::getUrlPort (const juce::String& url)
{
    juce::String host, port;
    splitHostPort (getAuthority (url), host, port);
    if (port.isNotEmpty())
        return parsePort (port);
    return url.contains ("://") ? getDefaultPort (url.upToFirstOccurrenceOf ("://", false, false)) : 0;
}

juce::String HttpSettings::getUrlOrigin (const juce::String& url)
{
    if (! url.contains ("://"))
        return {};
    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto host = getUrlHost (url);
    const int port = getUrlPort (url);
    if (scheme.isEmpty() || host.isEmpty() || port <= 0)
        return {};
    return scheme + "://" + host + ":" + juce::String (port);
}

bool HttpSettings::getProxyForUrl (const juce::String& url, juce::String& host, juce::uint16& port)
{
    ProxyChoice choice;
    // On false, host and port keep the values the caller had in them.
    if (! getProxyForUrl (url, choice))
        return false;
    host = choice.host;
    port = choice.port;
    return true;
}

bool HttpSettings::getProxyForUrl (const juce::String& url, ProxyChoice& choice)
{
    HttpSettings settings (url);
    // Cleared before the search, because findProxy can return early without touching choice and an
    // earlier answer would remain in it.
    choice = ProxyChoice();
    return settings.findProxy (choice);
}

bool HttpSettings::findProxy (ProxyChoice& choice)
{
    // Tested before the environment is read, so no proxy variable can affect a request to this
    // machine.
    if (RunnableSource::isLoopbackHost (getUrlHost (m_url)))
    {
        LK_LOG (LogDebug, "this machine, no proxy for you\n");
        return false;
    }
    Platform::ProxyEnvironmentSettings record;
    if (! Platform::readProxyEnvironment (record))
    {
        LK_LOG (LogInfo, "ProxyEnvironment -- no proxy settings found\n");
        // Step 3, automatic detection: there is no detection service on Linux, it finds
        // no proxy list, and without settings there is nothing else to try.
        return false;
    }
    // Steps 3 and 4 (automatic detection, proxy script) are never asked for on Linux.
    if (record.proxyList.isEmpty())
        return false;
    if (record.bypassAll)
    {
        LK_LOG (LogDebug, "no_proxy is '*', no proxy for you\n");
        return false;
    }
    if (isBypassed (record.bypassList))
        return false;
    return parseProxyList (record.proxyList, choice);
}

bool HttpSettings::isBypassed (const juce::String& bypassList) const
{
    const auto host = getUrlHost (m_url);
    const int port = getUrlPort (m_url);
    LK_LOG (LogDebug, "domain = %s\n", host.toRawUTF8());

    juce::StringArray entries;
    entries.addTokens (bypassList, ";", "");
    for (auto entry : entries)
    {
        entry = entry.trim();
        // "*.example.com" and ".example.com" are both reduced to "example.com". A lone "*" becomes
        // empty and is skipped here; findProxy handles the bypass of everything through bypassAll.
        if (entry.startsWith ("*"))
            entry = entry.substring (1);
        while (entry.startsWith ("."))
            entry = entry.substring (1);
        if (entry.isEmpty())
            continue;
        LK_LOG (LogDebug, "checking for proxy exception '%s'\n", entry.toRawUTF8());

        juce::String entryHost, entryPort;
        splitHostPort (entry, entryHost, entryPort);
        entryHost = entryHost.toLowerCase();
        if (entryHost.isEmpty())
            continue;
        if (entryPort.isNotEmpty())
        {
            // wantedPort is never 0 past the check below, so an entry with a port cannot match a
            // URL whose own port is unknown (0).
            const int wantedPort = parsePort (entryPort);
            if (wantedPort == 0)
            {
                LK_LOG (LogWarning, "proxy exception '%s' has an invalid port, ignored\n", entry.toRawUTF8());
                continue;
            }
            if (wantedPort != port)
                continue;
        }
        // An IPv6 literal matches the same address only (written in any form); a name
        // matches itself and the names below it.
        const bool matches = isIPv6Literal (host) || isIPv6Literal (entryHost)
                                 ? isIPv6Literal (host) && isIPv6Literal (entryHost)
                                       && juce::IPAddress (host) == juce::IPAddress (entryHost)
                                 : host == entryHost || host.endsWith ("." + entryHost);
        if (matches)
        {
            LK_LOG (LogDebug, "exception match, no proxy for you\n");
            return true;
        }
    }
    return false;
}

bool HttpSettings::parseProxyList (const juce::String& proxyList, ProxyChoice& choice) const
{
    const juce::String wanted = m_url.startsWithIgnoreCase ("https") ? "https" : "http";

    juce::StringArray entries;
    entries.addTokens (proxyList, ";", "");
    for (auto& entry : entries)
    {
        // The first entry without "=" serves every scheme; "scheme=..." serves its own.
        juce::String taken;
        // List order decides: with "p:1;https=q:2" an https URL gets p:1, as the general entry
        // comes first. With "http=q:2;p:1" it passes over the first entry and gets p:1.
        if (! entry.contains ("="))
            taken = entry;
        else if (entry.upToFirstOccurrenceOf ("=", false, false).trim().equalsIgnoreCase (wanted))
            taken = entry.fromFirstOccurrenceOf ("=", false, false);
        else
            continue;
        taken = taken.trim();
        // An empty entry ends the search with no proxy, so "https=;p:1" sends https requests
        // directly. This differs from an unusable entry, after which the search goes on.
        if (taken.isEmpty())
            return false;
        if (parseProxyEntry (taken, wanted, choice))
            return true;
        // An entry that cannot be used is skipped, as if it were not in the list.
    }
    return false;
}

bool HttpSettings::parseProxyEntry (juce::String taken, const juce::String& wanted, ProxyChoice& choice)
{
    choice = ProxyChoice();
    if (taken.contains ("://"))
    {
        choice.scheme = taken.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
        taken = taken.fromFirstOccurrenceOf ("://", false, false);
    }
    // The scheme is already gone, so the first "/" starts the path. "user:p%40w@host:3128/" ends
    // up as user "user", password "p@w", host "host" and port 3128.
    taken = taken.upToFirstOccurrenceOf ("/", false, false);
    if (taken.contains ("@"))
    {
        const auto userInfo = taken.upToLastOccurrenceOf ("@", false, false);
        taken = taken.fromLastOccurrenceOf ("@", false, false);
        // Split at the first ":" before the escapes are decoded, so an escaped colon ("%3A") in
        // the user name does not end it. Without a colon the password is empty.
        choice.user = juce::URL::removeEscapeChars (userInfo.upToFirstOccurrenceOf (":", false, false));
        choice.password = juce::URL::removeEscapeChars (userInfo.fromFirstOccurrenceOf (":", false, false));
        choice.hasCredentials = true;
    }
    juce::String port;
    splitHostPort (taken, choice.host, port);
    if (choice.host.isEmpty())
        return false;
    if (port.isNotEmpty())
    {
        const int value = parsePort (port);
        if (value == 0)
        {
            // Logged without the user info, which may hold a password.
            LK_LOG (LogWarning, "proxy '%s' has an invalid port '%s', ignored\n", choice.host.toRawUTF8(), port.toRawUTF8());
            // Wipes the host and credentials already filled in, so that nothing of the refused
            // entry is left in choice.
            choice = ProxyChoice();
            return false;
        }
        // The cast loses nothing, since parsePort returns at most 65535.
        choice.port = (juce::uint16) value;
    }
    else
        choice.port = (juce::uint16) getDefaultPort (choice.scheme.isNotEmpty() ? choice.scheme : wanted);
    return true;
}
} // namespace Linkora
