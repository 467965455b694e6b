#include "OutsideXml.h"
#include "platform/OutsideText.h"

namespace Linkora
{
namespace
{
/** Past white space, comments and processing instructions from `at`: what the parser's
    skipping leaves; -1 when one of them is not closed (the parser stops there too). */
int skipIgnorable (const juce::String& text, int at)
{
    for (;;)
    {
        while (at < text.length() && juce::CharacterFunctions::isWhitespace (text[at]))
            ++at;
        const bool comment = text.substring (at, at + 4) == "<!--";
        const bool instruction = ! comment && text.substring (at, at + 2) == "<?";
        if (! comment && ! instruction)
            return at;
        const int end = text.indexOf (at + (comment ? 4 : 2), comment ? "-->" : "?>");
        if (end < 0)
            return -1;
        at = end + (comment ? 3 : 2);
    }
}
} // namespace

bool isParsableOutsideXml (const juce::String& text)
{
    // Each instruction, wherever it stands: one followed (after what the parser skips) by
    // anything but an element, a closing tag or the end is refused. Before the top element
    // or after it the parser would stop with an error instead; refusing there loses nothing.
    for (int at = text.indexOf ("<?"); at >= 0; at = text.indexOf (at + 2, "<?"))
    {
        const int next = skipIgnorable (text, at);
        if (next < 0)
            return true;
        if (next < text.length() && text[next] != '<')
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (! isParsableOutsideXml (text))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return nullptr;
    auto* data = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        data += 3, size -= 3;
    return parseOutsideXml (textFromOutside (data, size));
}
} // namespace Linkora
