#pragma once

#include <juce_core/juce_core.h>
#include <ctime>
#include <optional>

namespace Linkora
{
/** Thread-safe conversions of seconds since 1970; none when the time cannot be converted. */
std::optional<std::tm> localTime (std::time_t seconds);
std::optional<std::tm> gmTime (std::time_t seconds);

/** Computes the time-zone offset (seconds to add to local standard time to get UTC) and logs it. */
void getTimezoneOffsets();

/** The offset, computed once per run on first use. */
int getTimezoneOffset();

/** An HTTP date text as milliseconds since 1970, shifted by the time-zone offset. */
juce::int64 parseHttpDate (const juce::String& text);

/** A UTC time (milliseconds since 1970) as an HTTP date, "%a, %d %b %Y %H:%M:%S GMT":
    in true GMT whatever the local zone and its daylight-saving time, with the English day
    and month names whatever the locale. "" when the time cannot be converted. */
juce::String formatHttpDate (juce::int64 millisecondsSince1970);

/** The per-run folder: data folder + "%Y-%m-%d_%H-%M" + "/", made on first use;
    the data folder itself when the folder cannot be made. */
const juce::String& getSessionDirectory();

/** Writes the bytes to folder + name through a temporary sibling; size <= 0 deletes it. */
bool writeDataFile (const juce::String& folder, const juce::String& fileName, const void* data, int size);

/** Forgets the computed offset (tests that change TZ). */
void resetTimezoneOffset();
} // namespace Linkora
