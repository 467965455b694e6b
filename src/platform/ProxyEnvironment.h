#pragma once

// The user's proxy settings on Linux (the "Internet-settings record").
//
// Linux users configure a proxy with the environment variables http_proxy, https_proxy
// and no_proxy (each also read in upper case; the lower-case name wins when both are
// set, as libcurl and most tools do). This file turns them into the record that proxy
// discovery (src/web/HttpSettings) reads:
//   - proxyList, WinHTTP style: "http=<http_proxy>;https=<https_proxy>", an entry only
//     for a variable that is set and not empty. The values stay as written: a URL such
//     as "http://user:pw@host:3128/" or a bare "host:port".
//   - bypassList: the comma- (or space-) separated entries of no_proxy joined with ";".
//     A no_proxy of "*" (no proxy for any host) sets bypassAll instead.
//   - autoDetect and scriptUrl stay off: Linux has no WPAD/PAC service for the program
//     to ask, so automatic detection and proxy scripts find nothing.
// The environment is read anew for every lookup; nothing is cached.

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
struct ProxyEnvironmentSettings
{
    bool autoDetect = false;
    juce::String scriptUrl;
    juce::String proxyList;
    juce::String bypassList;
    bool bypassAll = false;
};

/** Fills the record from the environment. False when no proxy variable is set at all
    ("no proxy settings found"); the record is then empty. */
bool readProxyEnvironment (ProxyEnvironmentSettings& settings);
} // namespace Linkora::Platform
