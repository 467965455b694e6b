// Texts from outside are parsed, or refused as malformed, and never throw.

#include "core/OutsideJson.h"

#include <gtest/gtest.h>

#include <string>

using namespace Linkora;

namespace
{
/** `depth` values nested in arrays, the innermost one a number: "[[1]]" is 3 deep. */
std::string nestedArrays (int depth)
{
    // Needs a depth of at least 1, as 0 - 1 would wrap to a huge size_t. Depth 3 gives "[[", the
    // number and "]]".
    return std::string ((size_t) depth - 1, '[') + "1" + std::string ((size_t) depth - 1, ']');
}

/** The same in objects: {"a":{"a":1}} is 3 deep. */
std::string nestedObjects (int depth)
{
    std::string text;
    // Starts at 1 because the innermost number is a level too: depth 3 opens two objects and
    // closes two.
    for (int i = 1; i < depth; ++i)
        text += "{\"a\":";
    return text + "1" + std::string ((size_t) depth - 1, '}');
}

TEST (OutsideJson, ParsesWhatTheStandardAllowsAndRefusesTheRest)
{
    struct Case
    {
        const char* what;
        // A std::string, not a pointer, so that a text can hold a zero byte.
        std::string text;
        bool parses;
    };
    // The depth limit is tried from both sides: the limit itself parses, one more is refused. The
    // text with the zero byte states its length, 7, because a plain literal would end at that byte
    // and be refused merely for being cut off.
    const Case cases[] = {
        { "object", "{\"status\": \"success\", \"events\": []}", true },
        { "a bare text, as the standard allows", "\"ok\"", true },
        { "white space after the value", "[1]\r\n ", true },
        { "byte-order mark", "\xEF\xBB\xBF{}", true },
        { "UTF-8 text and escapes", "[\"gr\xC3\xBC\xC3\x9F \\u00fc \\ud83d\\ude00\"]", true },
        { "integer beyond 64 bits, read as a double", "[123456789012345678901234567890]", true },
        { "arrays at the depth limit", nestedArrays (outsideJsonDepthLimit), true },
        { "objects at the depth limit", nestedObjects (outsideJsonDepthLimit), true },
        { "arrays one past the limit", nestedArrays (outsideJsonDepthLimit + 1), false },
        { "objects one past the limit", nestedObjects (outsideJsonDepthLimit + 1), false },
        { "arrays 1100 deep", nestedArrays (1100), false },
        { "objects 5000 deep", nestedObjects (5000), false },
        { "unclosed arrays 100000 deep", std::string (100000, '['), false },
        { "number past a double", "[1e400]", false },
        { "negative number past a double", "{\"a\": -1e400}", false },
        { "not a number", "[NaN]", false },
        { "infinity", "[Infinity]", false },
        { "zero byte in a text", std::string ("[\"a\0b\"]", 7), false },
        { "lone high surrogate escape", "[\"\\ud83d\"]", false },
        { "trailing junk", "{\"a\": 1} x", false },
        { "a second value", "{} {}", false },
        { "empty", "", false },
        { "only white space", "  \n", false },
        { "duplicate member", "{\"a\": 1, \"a\": 2}", false },
        { "single quotes", "{'a': 1}", false },
        { "trailing comma", "[1, 2,]", false },
        { "broken", "{\"a\": ", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts with a member already in it, so a refusal has to clear the value and cannot pass
        // by leaving it untouched.
        Json::Value value (Json::objectValue);
        value["stale"] = true;
        juce::String errors;
        const bool parsed = parseOutsideJson (c.text, value, &errors);
        EXPECT_EQ (parsed, c.parses) << errors;
        if (! parsed)
        {
            EXPECT_TRUE (value.isNull()) << "a refused text leaves nothing of the last value";
            EXPECT_TRUE (errors.isNotEmpty());
        }
    }
}

TEST (OutsideJson, BytesThatAreNoUtf8AreKeptAsTheyCameForTheCallerToRead)
{
    // The catalogue's names and values may hold any bytes; its readers take them through
    // textFromOutside. A cut-off sequence, a lone continuation byte, an overlong form, a
    // surrogate, a byte that never starts one.
    const std::string texts[] = { "gr\xC3", "\x80x", "\xC0\xAF", "\xED\xA0\x80", "\xFF\xFE" };
    for (const auto& bytes : texts)
    {
        Json::Value value;
        // The member's name is broken as well: E2 82 begins a three-byte character that never
        // ends. In the value "gr\xC3" the lead byte stands right before the closing quote and must
        // not swallow it.
        ASSERT_TRUE (parseOutsideJson ("{\"k\xE2\x82\": \"" + bytes + "\"}", value));
        EXPECT_EQ (value["k\xE2\x82"].asString(), bytes);
    }
}

TEST (OutsideJson, AJuceStringParsesAsItsUtf8)
{
    Json::Value value;
    // CharPointer_UTF8 tells juce::String how to read the bytes; its plain char pointer
    // constructor is meant for ASCII.
    ASSERT_TRUE (parseOutsideJson (juce::String (juce::CharPointer_UTF8 ("{\"name\": \"J\xC3\xBCrgen\"}")), value));
    EXPECT_EQ (value["name"].asString(), "J\xC3\xBCrgen");
    // With 2003 open brackets the text must be refused through this overload too, by returning
    // false and not by throwing.
    EXPECT_FALSE (parseOutsideJson (juce::String ("[[[") + juce::String::repeatedString ("[", 2000), value));
}

TEST (OutsideJson, ATextPastTheSizeLimitIsRefusedUnread)
{
    // An array holding only blanks is valid JSON, so its size, the limit plus 2 bytes, is the one
    // reason to refuse it.
    const std::string text = "[" + std::string (outsideJsonSizeLimit, ' ') + "]";
    Json::Value value;
    juce::String errors;
    EXPECT_FALSE (parseOutsideJson (text, value, &errors));
    // The message shows that the size check refused the text, not the parser.
    EXPECT_TRUE (errors.contains ("too long")) << errors;
}
} // namespace
