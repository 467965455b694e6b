#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** The kernel's name, e.g. "Linux". */
juce::String getOperatingSystemName();

/** The kernel's release, e.g. "6.1.0-18-amd64". */
juce::String getOperatingSystemRelease();

/** How long each query for the default web browser may take before it is given up. */
inline constexpr int browserQueryLimitMs = 2000;

/** The user's default web browser as the desktop names it (a desktop entry such as
    "firefox.desktop"): what `xdg-settings get default-web-browser` answers, else the
    desktop's handler for http links (`xdg-mime query default x-scheme-handler/http`);
    "unknown" when neither answers. Runs those helpers (at most browserQueryLimitMs each),
    so call it off the message thread where it matters. */
juce::String getDefaultWebBrowser();
} // namespace Linkora::Platform
