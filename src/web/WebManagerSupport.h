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

/** The text with the values of known secret members ("access_token", "refresh_token",
    "onetimetoken", "token", "pin", "hash" in JSON; <token>, <pin>, <hash> in XML; a PIN
    quoted in free text, pin '...') cut to their prefixes, also when the answer breaks off
    before the value's end. One pass over the text per form, in time linear in its length
    (an answer of megabytes included). */
juce::String redactSecrets (const juce::String& text);

/** Remembers a PIN, token or hash that the managers handled, so that clearLogText can
    blank it wherever it turns up. Texts shorter than four characters are not kept; the
    most recent few dozen are. Any thread. */
void noteSecret (const juce::String& secret);

/** A service-supplied text made fit for a log line above the debug level: redactSecrets,
    then every secret remembered by noteSecret cut to its prefix. */
juce::String clearLogText (const juce::String& text);

/** True on the JUCE message thread (false when there is no message manager). */
bool isOnMessageThread();

/** Waits until `finished` answers true or `limitMs` have passed, sleeping a short slice
    between looks; false on time-out. Never on the message thread: it runs no messages. */
bool waitBySleeping (const std::function<bool()>& finished, int limitMs);

/** Opens the URL in the user's default browser (xdg-open through JUCE) or in the
    launcher a test installed. Message thread. */
void launchInBrowser (const juce::String& url);

/** Replaces the browser launch (tests); an empty function restores the default. */
void setBrowserLauncher (std::function<void (const juce::String&)> launcher);
} // namespace Linkora
