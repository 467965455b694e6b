#pragma once

// Helpers shared by the two web managers: how a secret is named in a log line, and the
// one place where a member-site page is opened in the user's browser.

#include <juce_core/juce_core.h>
#include <functional>

namespace Linkora
{
/** A short prefix of a secret (token, PIN, hash) followed by "...", for log lines that
    must name one above the debug level. At most a third of the text (and at most four
    characters) is shown; the empty text stays empty. */
juce::String secretPrefix (const juce::String& secret);

/** The text with the values of known secret members ("access_token", "refresh_token",
    "onetimetoken", "token", "pin", "hash" in JSON; <token>, <pin>, <hash> in XML)
    cut to their prefixes: for answer bodies written into a clear log line. */
juce::String redactSecrets (const juce::String& text);

/** Opens the URL in the user's default browser (xdg-open through JUCE) or in the
    launcher a test installed. Message thread. */
void launchInBrowser (const juce::String& url);

/** Replaces the browser launch (tests); an empty function restores the default. */
void setBrowserLauncher (std::function<void (const juce::String&)> launcher);
} // namespace Linkora
