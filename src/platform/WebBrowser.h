#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** Opens a web address in the desktop's default browser through xdg-open, or through the
    program that LINKORA_BROWSER names (a demo or a test records the address that way). The
    address is one argument of its own: no shell reads it. False when nothing could be
    started. Any thread. */
bool openInBrowser (const juce::String& url);
} // namespace Linkora::Platform
