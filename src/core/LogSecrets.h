#pragma once

// Secrets cut out of log lines. The log runs every line through redact() before it is
// written, encrypted or shown on the console, so no caller has to remember to; code that
// learns a secret notes it here, so that it is cut wherever it turns up later (in a URL,
// a request body, a raw answer or free text).
//
// Every function here may be called from any thread.

#include <string>

namespace Linkora::LogSecrets
{
/** A short prefix of a secret followed by "...": at most a third of its characters and
    at most four are shown, so a line still tells two secrets apart. Empty stays empty. */
std::string prefix (const std::string& secret);

/** The text with the values of the member keys cut to their prefixes: "access_token",
    "refresh_token", "onetimetoken", "token", "pin", "pinHash", "hash", "password" and
    their kin (letter case ignored) as JSON members, XML elements, form fields and URL
    query parameters (key=value), a PIN quoted in free text (pin '...'), and the value of
    an "Authorization" header or a "Bearer" credential. A value cut short by the end of
    the text is cut all the same; a value that is already a prefix stays as it is. A text
    without any of these words costs one quick scan. */
std::string redactKeyForms (const std::string& text);

/** redactKeyForms, then every noted secret cut to its prefix wherever it stands (a short
    one, such as a six-digit PIN, only where no letter or digit is glued to it, so that
    longer numbers stay whole). */
std::string redact (const std::string& text);

/** True when redact() would cut something out of the text: it holds a member key's value,
    a credential or a noted secret. */
bool holdsSecret (const std::string& text);

/** True for the name of a header whose value is a credential: "pin", "authorization",
    "proxy-authorization" and "cookie" (letter case and blanks around the name ignored). */
bool isCredentialHeader (const std::string& name);

/** Remembers a secret the program has learnt (a token, PIN or PIN hash) so that every
    later log line hides it. Texts shorter than four characters cannot be told from
    ordinary text and are not kept; the most recent few dozen are. */
void note (const std::string& secret);

/** Forgets every noted secret (tests). */
void forgetAll();
} // namespace Linkora::LogSecrets
