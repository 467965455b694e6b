#pragma once

// JSON texts that come from outside the program (the member web service's answers, the
// payloads inside them, the service catalogue file) are parsed here, and nowhere else.
// jsoncpp throws, instead of answering false, for a text nested deeper than its stack
// limit (1000 by default, deep enough to exhaust a worker thread's stack on the way); an
// exception that leaves a routine ends its pass. Here a text is refused when it holds a
// zero byte, is nested past `outsideJsonDepthLimit`, holds anything after its value, a
// duplicate member name, a number out of range, or jsoncpp's single quotes and trailing
// commas; the caller sees a malformed text. (jsoncpp still passes over a comment between
// values, which changes nothing that is read.) Bytes that are no UTF-8 inside a text are
// kept as they came: every caller reads a text through textFromOutside, which takes any bytes.

#include <json/json.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace Linkora
{
/** How deep values may nest, the innermost value counted: "[[1]]" is 3 deep. Our answers
    and the catalogue are a handful of levels deep. */
constexpr int outsideJsonDepthLimit = 64;

/** The longest text parsed; an answer or catalogue past it is refused unread. */
constexpr std::size_t outsideJsonSizeLimit = 64u * 1024u * 1024u;

/** Parses `size` bytes at `data` into `out`. False when the text is refused or does not
    parse: `out` is then null and `errors` (when given) says why. Never throws. */
bool parseOutsideJson (const char* data, std::size_t size, Json::Value& out, juce::String* errors = nullptr);

inline bool parseOutsideJson (const std::string& text, Json::Value& out, juce::String* errors = nullptr)
{
    return parseOutsideJson (text.data(), text.size(), out, errors);
}

/** A text already made a juce::String (through textFromOutside), parsed as its UTF-8. */
bool parseOutsideJson (const juce::String& text, Json::Value& out, juce::String* errors = nullptr);
} // namespace Linkora
