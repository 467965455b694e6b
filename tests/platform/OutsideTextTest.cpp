// Bytes from outside become text without reading past their end, whatever they hold.

#include "platform/OutsideText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Linkora;

namespace
{
// One input and both answers expected for it: valid is the verdict on the bytes, expected the text
// they become, which is given for invalid bytes too.
struct Case
{
    const char* what;
    std::string bytes;
    bool valid;
    juce::String expected;
};

// Builds the text expected of invalid bytes, where each byte becomes the character of the same
// number. So "a\x80z" gives three characters, the middle one U+0080, and no byte is dropped or
// replaced.
juce::String latin1 (std::initializer_list<juce::juce_wchar> characters)
{
    juce::String text;
    for (auto c : characters)
        text += juce::String::charToString (c);
    return text;
}

TEST (OutsideText, EachSequenceIsReadWithinItsBytes)
{
    // The last row gives its length of 4 explicitly, since a plain literal would end at the zero.
    // The 0xff behind that zero is not judged, so the bytes count as valid and the text is "ab".
    const Case cases[] = {
        { "plain", "abc", true, "abc" },
        { "valid two-byte", "a\xc3\xa9", true, juce::String::fromUTF8 ("a\xc3\xa9") },
        { "valid four-byte", "\xf0\x9f\x98\x80", true, juce::String::fromUTF8 ("\xf0\x9f\x98\x80") },
        { "lone continuation byte", "a\x80z", false, latin1 ({ 'a', 0x80, 'z' }) },
        { "cut-off two-byte at the end", "ab\xc3", false, latin1 ({ 'a', 'b', 0xc3 }) },
        { "cut-off three-byte at the end", "ab\xe2\x82", false, latin1 ({ 'a', 'b', 0xe2, 0x82 }) },
        { "cut-off four-byte at the end", "ab\xf0\x9f\x98", false, latin1 ({ 'a', 'b', 0xf0, 0x9f, 0x98 }) },
        { "overlong form", "a\xc0\xaf", false, latin1 ({ 'a', 0xc0, 0xaf }) },
        { "overlong three-byte form", "\xe0\x80\xaf", false, latin1 ({ 0xe0, 0x80, 0xaf }) },
        { "surrogate", "\xed\xa0\x80", false, latin1 ({ 0xed, 0xa0, 0x80 }) },
        { "0xFF", "a\xff" "b", false, latin1 ({ 'a', 0xff, 'b' }) },
        { "five-byte form", "\xf8\x88\x80\x80\x80", false, latin1 ({ 0xf8, 0x88, 0x80, 0x80, 0x80 }) },
        { "zero ends the text", std::string ("ab\0\xff", 4), true, "ab" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A buffer of exactly these bytes, no terminating zero: a read past it is a fault.
        const auto buffer = std::make_unique<char[]> (c.bytes.size());
        std::memcpy (buffer.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ (isValidOutsideText (buffer.get(), c.bytes.size()), c.valid);
        const auto text = textFromOutside (buffer.get(), c.bytes.size());
        EXPECT_EQ (text, c.expected);
        // The result has to be valid UTF-8 even where the input was not: a lone 0xc3 becomes the
        // character U+00C3, which is stored as two bytes.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    }
}

TEST (OutsideText, NothingGivesAnEmptyText)
{
    // A null pointer gives an empty text even when the count beside it says 5, so the pointer is
    // checked before the count is believed.
    EXPECT_TRUE (textFromOutside (nullptr, 5).isEmpty());
    EXPECT_TRUE (textFromOutside ("abc", 0).isEmpty());
    EXPECT_TRUE (textFromOutside ((const char*) nullptr).isEmpty());
    // The std::string form falls back byte by byte in the same way.
    EXPECT_EQ (textFromOutside (std::string ("x\xc3")), latin1 ({ 'x', 0xc3 }));
}
} // namespace
