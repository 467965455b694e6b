// The checked conversion every text from outside goes through (core/OutsideText.h): whatever
// the bytes, it reads none past their end and answers well-formed UTF-8 that keeps every
// byte of a valid input.

#include "platform/OutsideText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return Linkora::textFromOutside (nullptr, 0).isEmpty() ? 0 : (std::abort(), 0);

    // The bytes alone, no terminating zero: a read past them is a fault the sanitizer sees.
    std::vector<char> bytes (data, data + size);
    const char* text = bytes.data();

    const bool valid = Linkora::isValidOutsideText (text, size);
    const juce::String converted = Linkora::textFromOutside (text, size);
    const size_t untilZero = ::strnlen (text, size);

    // The answer is UTF-8, and a valid input comes back byte for byte (up to a zero byte).
    const auto* utf8 = converted.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (utf8, (int) converted.getNumBytesAsUTF8()))
        std::abort();
    if (valid && (converted.getNumBytesAsUTF8() != untilZero || std::memcmp (utf8, text, untilZero) != 0))
        std::abort();
    // Read byte by byte, every byte before a zero is one character.
    if (! valid && (size_t) converted.length() != untilZero)
        std::abort();

    // The zero-terminated form reads the same text.
    std::vector<char> terminated (text, text + untilZero);
    terminated.push_back (0);
    if (Linkora::textFromOutside (terminated.data()) != converted)
        std::abort();
    return 0;
}
