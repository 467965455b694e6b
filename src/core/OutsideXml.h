#pragma once

// XML documents that come from outside the program (the configuration document, the member
// web service's answers) are parsed here. JUCE's parser never returns from an element whose
// content holds a processing instruction ("<?...?>") followed by character data, as in
// "<a><?pi?>text</a>": it skips the instruction, sees the text, steps back to read it as
// text, stops at the instruction and starts again. Our documents hold no instructions but the
// declaration, so a text that would send the parser round is refused instead.
//
// The parser also calls itself for every element nested in another and for every entity that
// an entity refers to: a document type declaration with an entity that names itself, or
// elements nested some tens of thousands deep, take it past the end of the stack. None of our
// documents declares anything or nests deeper than a handful of elements, so a text with a
// declaration, or with elements nested deeper than the limit below, is refused before the
// parser sees it (XmlParseRehearsal). Every text from outside comes in through here; JUCE's
// parser is given directly only what was built into the program.

#include <juce_core/juce_core.h>

#include <memory>

namespace Linkora
{
/** How deep elements from outside may be nested: at this depth a document parses, one deeper
    it is refused. */
constexpr int outsideXmlDepthLimit = 256;

/** False when the parser would never get through the text or could run out of stack on it
    (see the header comment). */
bool isParsableOutsideXml (const juce::String& text);

/** The top element of the document, or none when it does not parse or is refused. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);

/** Bytes as outside text (a UTF-8 byte-order mark passed over), parsed as above; none when
    the text is refused. */
std::unique_ptr<juce::XmlElement> parseOutsideXmlBytes (const juce::MemoryBlock& bytes);

/** A file's bytes, read only when it is a regular file no longer than `maxBytes`
    (platform/RegularFiles.h; anything else is refused with a log line and left as it is),
    parsed as above; none when the file is missing, refused or its text is. */
std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file, size_t maxBytes);
} // namespace Linkora
