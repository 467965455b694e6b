#pragma once

// Helpers shared by the two web managers: how a secret is named in a log line, the
// wait of their two blocking calls, and the one place where a member-site page is opened
// in the user's browser.

#include <juce_core/juce_core.h>
#include <functional>

namespace Linkora
{
/** A short prefix of a secret (token, PIN, hash) followed by "...", for log lines that
    must name one above the debug level. At most a third of the text (and at most four
    characters) is shown; the empty text stays empty. */
juce::String secretPrefix (const juce::String& secret);

/** LogSecrets::redactKeyForms for a service-supplied text: the values of the member keys
    (JSON, XML, form and query forms, quoted PINs, credentials) cut to their prefixes. */
juce::String redactSecrets (const juce::String& text);

/** Remembers a PIN, token or hash that the managers handled (LogSecrets::note), so that
    every log line, of any level, hides it wherever it turns up. */
void noteSecret (const juce::String& secret);

/** A service-supplied text made fit for a text that leaves the log's own path (an
    exception's text, a situation report): redactSecrets, then every noted secret cut to
    its prefix. The log cuts its lines by itself. */
juce::String clearLogText (const juce::String& text);

/** True on the JUCE message thread (false when there is no message manager). */
bool isOnMessageThread();

/** Waits until `finished` answers true or `limitMs` have passed, sleeping a short slice
    between looks; false on time-out. Never on the message thread: it runs no messages. */
bool waitBySleeping (const std::function<bool()>& finished, int limitMs);

/** Opens the URL in the user's default browser or in the launcher a test installed. False
    when no browser could be started: the user has then been told, with the address to copy
    (UserInterface::showPageNotOpened). Message thread. */
bool launchInBrowser (const juce::String& url);

/** Replaces the browser launch (tests); the launcher answers whether a browser started. An
    empty function restores the default. */
void setBrowserLauncher (std::function<bool (const juce::String&)> launcher);
} // namespace Linkora
