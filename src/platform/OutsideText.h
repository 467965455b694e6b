#pragma once

// Bytes that come from outside the program (answers from servers, downloaded documents,
// the service catalogue, the command line, texts read from a device, and what the system
// hands over: environment variables, locale data, link targets, files under /proc and
// /etc) are not known to be valid UTF-8. juce::String's constructors from char data assume
// they are, and on a cut-off or malformed sequence read past the end of the bytes or build
// a text the XML parser never gets through. Every such text becomes a juce::String here.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace Linkora
{
/** True when the first `size` bytes (up to a zero byte) are well-formed UTF-8. */
bool isValidOutsideText (const char* data, size_t size);

/** The text of `size` bytes at `data`, read as UTF-8 when they are valid and byte by byte
    as Latin-1 when not, so that no byte is lost and none beyond `size` is read. A zero byte
    ends the text, as it would end any juce::String. */
juce::String textFromOutside (const char* data, size_t size);

/** The same for a zero-terminated text (the command line's arguments). */
juce::String textFromOutside (const char* zeroTerminated);

inline juce::String textFromOutside (const std::string& bytes) { return textFromOutside (bytes.data(), bytes.size()); }

/** An environment variable's value through the same conversion; empty when it is unset. */
juce::String textFromEnvironment (const char* name);

/** A whole file's bytes through the same conversion (JUCE's own reading would take a
    leading FF FE as UTF-16 and other bytes as Windows-1252); empty when it cannot be read. */
juce::String textFromFile (const juce::File& file);

/** The target of a symbolic link, as written in the link, through the same conversion;
    empty when `link` is no link. */
juce::String linkTargetText (const juce::File& link);
} // namespace Linkora
