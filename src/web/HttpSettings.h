#pragma once

// Proxy discovery, on Linux.
//
// The Internet-settings record comes from the environment (src/platform/ProxyEnvironment:
// http_proxy, https_proxy, no_proxy, lower and upper case). No proxy variable at all is
// the "no proxy settings found" path: automatic detection is tried and finds
// nothing on Linux, so the answer is "no proxy". Proxy scripts likewise find nothing.
// libcurl is never left to read the proxy variables itself: a request without a proxy
// sets CURLOPT_PROXY to "", so this file is the only source of proxies.
//
// Behaviour that differs from a naive reading of the proxy settings:
//  - The bypass list matches whole host names, or domain suffixes at a dot: the entry
//    "example.com" (also written ".example.com" or "*.example.com") matches
//    "example.com" and "www.example.com" but not "badexample.com". The port of the URL
//    is not part of the comparison, unless the entry names a port itself.
//  - A proxy without a port uses its scheme's usual port: the scheme written in the
//    entry ("http://" 80, "https://" 443, "socks*://" 1080), else the scheme of the URL
//    it serves (an "https=" entry without a port gives 443, not 80).
//  - A proxy entry written as a URL ("http://user:pw@host:3128/") is understood: its
//    scheme is kept for libcurl, its user and password go to the proxy only.
//  - A port that is not a number from 1 to 65535 is refused, never truncated: the proxy
//    entry (or bypass entry) holding it is ignored and logged.
//  - IPv6 literals work in the bypass list, bare ("::1") or in brackets ("[::1]",
//    "[::1]:8080"), and match the same address in any written form.

#include <juce_core/juce_core.h>

namespace Linkora
{
struct ProxyChoice
{
    juce::String scheme;   // "" (plain HTTP proxy), or the scheme written in the entry
    juce::String host;
    juce::uint16 port = 0;
    juce::String user, password;
    bool hasCredentials = false;

    /** The text for CURLOPT_PROXY: host, or scheme "://" host. IPv6 hosts in brackets. */
    juce::String getCurlProxy() const;
};

class HttpSettings
{
public:
    /** This machine in libcurl's no-proxy form. A request to this machine never goes through
        a proxy: a proxy could change a document that is trusted because it came from here. */
    static constexpr const char* loopbackBypass = "localhost,127.0.0.0/8,::1";

    explicit HttpSettings (const juce::String& url);

    /** True with host and port when a proxy is to be used. */
    static bool getProxyForUrl (const juce::String& url, juce::String& host, juce::uint16& port);
    /** The same with the whole answer. */
    static bool getProxyForUrl (const juce::String& url, ProxyChoice& choice);

    /** True when the URL's host is on the ";"-separated bypass list. */
    bool isBypassed (const juce::String& bypassList) const;
    /** The proxy entry for the URL's scheme in a WinHTTP-style proxy list. */
    bool parseProxyList (const juce::String& proxyList, ProxyChoice& choice) const;

    /** The host of a URL (no user info, no port, no brackets), lower case. */
    static juce::String getUrlHost (const juce::String& url);
    /** The port of a URL: the one written, else the scheme's usual one (0 unknown, or a
        written port that is not 1 to 65535). */
    static int getUrlPort (const juce::String& url);
    static int getDefaultPort (const juce::String& scheme);
    /** scheme "://" host ":" port in lower case ("" when the URL names no host). */
    static juce::String getUrlOrigin (const juce::String& url);

private:
    bool findProxy (ProxyChoice& choice);
    /** One proxy entry ("[scheme://][user:pw@]host[:port][/]"); false when it cannot be
        used (no host, or a port that is not 1 to 65535). */
    static bool parseProxyEntry (juce::String entry, const juce::String& wanted, ProxyChoice& choice);

    juce::String m_url;
};
} // namespace Linkora
