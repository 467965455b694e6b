/*
 * Screens XML text with a rehearsal before JUCE's parser is given it, and returns no element
 * unless the verdict is parsable. The entry points feed one another: a file is read into bytes,
 * bytes become text, and text is checked and then parsed. A new entry point should end in the text
 * form too, so that the check is not bypassed.
 */
#include "OutsideXml.h"
#include "Log.h"
#include "XmlParseRehearsal.h"
#include "platform/OutsideText.h"
#include "platform/RegularFiles.h"

static constexpr const char* kLogSource = "OutsideXml";

namespace Linkora
{
namespace
{
XmlParseRehearsal::Verdict checkOutsideXml (const juce::String& text)
{
    return XmlParseRehearsal::check (text, outsideXmlDepthLimit);
}
} // namespace

bool isParsableOutsideXml (const juce::String& text)
{
    return checkOutsideXml (text) == XmlParseRehearsal::Verdict::parsable;
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    const auto verdict = checkOutsideXml (text);
    if (verdict != XmlParseRehearsal::Verdict::parsable)
    {
        LK_LOG (LogWarning, "An XML document from outside was refused: %s\n", XmlParseRehearsal::describe (verdict));
        return nullptr;
    }
    // A parsable verdict does not promise an element: the parser still answers null for malformed
    // text.
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file, size_t maxBytes)
{
    const auto read = Platform::readRegularFile (file, maxBytes);
    // A read can fail without being a refusal; that case returns none with no log line.
    if (read.isRefusal())
        LK_LOG (LogWarning, "%s not read: it is %s\n", file.getFullPathName().toRawUTF8(), read.reason.toRawUTF8());
    if (! read.wasRead())
        return nullptr;
    return parseOutsideXmlBytes (read.bytes);
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlBytes (const juce::MemoryBlock& bytes)
{
    auto* data = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    // The mark is three bytes long, so the size is tested first to keep the comparison inside a
    // shorter block.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        data += 3, size -= 3;
    return parseOutsideXml (textFromOutside (data, size));
}
} // namespace Linkora
