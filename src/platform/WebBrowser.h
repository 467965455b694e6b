#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** True for a web address that a browser may be handed: "http://" or "https://" (any case)
    followed by a host, and no blank or control character anywhere (so it is never read as
    an option, nor split or cut by whoever receives it). */
bool isWebAddress (const juce::String& url);

/** Opens a web address in the desktop's default browser through xdg-open, or through the
    program that LINKORA_BROWSER names (a demo or a test records the address that way). The
    address is one argument of its own: no shell reads it, and the browser gets the user's own
    file-creation mask back. False, with nothing started, for what isWebAddress refuses, and
    when nothing could be started. Any thread. */
bool openInBrowser (const juce::String& url);

/** Like openInBrowser for an address that holds a secret (a one-time token in its path): the
    browser gets the name of a private file (mode 0600) in `folder` holding a small page that
    forwards to the address, so that the secret is in no process's arguments, which every local
    user can read. Pages older than a few minutes are removed on the way; the rest go with
    removeForwardingPages. Any thread. */
bool openInBrowserPrivately (const juce::String& url, const juce::File& folder);

/** Removes the forwarding pages in `folder` older than `age` (all of them with a zero age):
    at start-up, those an earlier run left behind. */
void removeForwardingPages (const juce::File& folder, juce::RelativeTime age = juce::RelativeTime());
} // namespace Linkora::Platform
