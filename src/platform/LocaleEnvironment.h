#pragma once

#include <juce_core/juce_core.h>

// What the program takes from the C library's locale support: the locale names that the
// user's environment chooses, the message-catalogue language list, and date formats of
// installed locales. Every function may be called from any thread unless it says otherwise.
namespace Linkora::Platform
{
/** The locale named for messages: LC_ALL, else LC_MESSAGES, else LANG (the first that is
    set and not empty); empty when none is. */
juce::String getMessagesLocaleName();

/** The user's ordered list of preferred languages (LANGUAGE, "de:fr"), as the user's
    environment gave it: a list that setMessageLanguages wrote in its place is not the user's.
    Empty when none is set. */
juce::String getPreferredLanguages();

/** The locale named for dates and times: LC_ALL, else LC_TIME, else LANG; empty when none is. */
juce::String getTimeLocaleName();

/** Switches the character and message categories of the process to UTF-8 text with
    language-neutral rules ("C.UTF-8"), leaving numbers and times in the "C" form.
    Without a UTF-8 "C" locale, messages take the user's locale instead; returns false
    when neither exists (the catalogues are then not used).
    Message thread, at start-up, before other threads read the locale. */
bool useNeutralUtf8Locale();

/** Sets the ordered list of languages ("de:en") in which message catalogues are searched,
    message by message, and makes the C library forget catalogue look-ups it cached.
    Changes the process environment: message thread, at start-up. */
void setMessageLanguages (const juce::String& colonSeparatedCodes);

/** The short date format (a strftime pattern such as "%d.%m.%Y") of the named locale;
    empty when that locale is not installed. */
juce::String getInstalledDateFormat (const juce::String& localeName);

/** The date formatted with a strftime pattern under the named locale's time rules (the
    "C" rules when the locale is not installed); empty when formatting fails. */
juce::String formatDate (const juce::String& localeName, const juce::String& pattern, int year, int month, int day);
} // namespace Linkora::Platform
