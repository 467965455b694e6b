#pragma once

// Where something that the program will run or obey may come from: its own installer, and
// the configuration document that names it. Such a download must come over verified HTTPS;
// plain HTTP is taken only from this machine (a loopback service, like the local member web
// service of the tests and the demo), where nobody on the way can change it.
//
// The URL is read with libcurl's own parser, so the host judged here is the host that the
// transfer connects to ("http://127.0.0.1@elsewhere/" names "elsewhere").

#include <juce_core/juce_core.h>

namespace Linkora::RunnableSource
{
/** True for "localhost" and for numeric addresses in 127.0.0.0/8 or ::1 (with or without
    the brackets of a URL). */
bool isLoopbackHost (const juce::String& host);

/** True when a download from `url` may be something we run: an "https" URL, or an "http" URL
    whose host is loopback. Anything else (another scheme, a URL that does not parse) is false. */
bool mayCarryRunnable (const juce::String& url);
} // namespace Linkora::RunnableSource
