#include "OutsideText.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Linkora
{
namespace
{
// JUCE's checks take an int; a longer text is cut rather than read past its end.
int checkedLength (size_t size) { return size > (size_t) INT_MAX ? INT_MAX : (int) size; }

// JUCE's check lets overlong forms (0xC0 0xAF for '/') and surrogates through and copies them
// as they are, leaving a text that is not UTF-8; these are refused here as well.
bool hasOnlyShortestForms (const unsigned char* data, int length)
{
    for (int i = 0; i < length && data[i] != 0;)
    {
        const unsigned char lead = data[i];
        const int extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
        if (extra > 0)   // JUCE's check has made sure the whole sequence is there
        {
            const unsigned char second = data[i + 1];
            if (lead == 0xc0 || lead == 0xc1 || (lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0)
                || (lead == 0xf0 && second < 0x90) || lead > 0xf4 || (lead == 0xf4 && second >= 0x90))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

bool isWellFormed (const char* data, int length)
{
    return juce::CharPointer_UTF8::isValidString (data, length)
           && hasOnlyShortestForms (reinterpret_cast<const unsigned char*> (data), length);
}
} // namespace

bool isValidOutsideText (const char* data, size_t size)
{
    return data == nullptr || size == 0 || isWellFormed (data, checkedLength (size));
}

juce::String textFromOutside (const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const int length = checkedLength (size);
    if (isWellFormed (data, length))
        return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + length));

    // Latin-1 maps every byte to one character: the text stays readable in the log and no
    // sequence can claim bytes that are not there.
    std::vector<juce::juce_wchar> characters;
    characters.reserve ((size_t) length + 1);
    for (int i = 0; i < length && data[i] != 0; ++i)
        characters.push_back ((juce::juce_wchar) (unsigned char) data[i]);
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

juce::String textFromOutside (const char* zeroTerminated)
{
    return zeroTerminated != nullptr ? textFromOutside (zeroTerminated, std::strlen (zeroTerminated)) : juce::String();
}

juce::String textFromEnvironment (const char* name) { return textFromOutside (std::getenv (name)); }

juce::String textFromFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    return textFromOutside (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

juce::String linkTargetText (const juce::File& link)
{
    // The length readlink answers is the whole truth: the buffer holds no terminator.
    std::vector<char> target (4096);
    const ssize_t length = ::readlink (link.getFullPathName().toRawUTF8(), target.data(), target.size());
    if (length <= 0)
        return {};
    return textFromOutside (target.data(), (size_t) length);
}
} // namespace Linkora
