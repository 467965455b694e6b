#pragma once

// JUCE's XML parser calls itself once for every element nested in another, and an entity
// declared in a document type declaration can refer to itself: a text from outside can take
// the parser past the end of the stack. This walks a text the way that parser would (the same
// steps over white space, comments, instructions, character data, attribute values and
// references), without building anything and without calling itself, and says whether the
// parser can be given the text. Where the walk is unsure it refuses; it never lets through a
// text that would take the parser deeper than the limit.

#include <juce_core/juce_core.h>

namespace Linkora
{
class XmlParseRehearsal
{
public:
    enum class Verdict
    {
        parsable,
        declaration,         // a document type or entity declaration, which none of our documents needs
        tooDeep,             // elements nested deeper than the limit
        markupReference,     // a reference whose name starts with '<': the parser would read it as elements
        unterminatedReference, // '&' with no ';' after it: the parser would search the rest once per '&'
        pastTheEnd,          // a reference that would take the parser past the end of the text
        endless,             // the parser would go round at one place for ever
    };

    /** How the parser would fare with `text`, whose elements may be nested `depthLimit` deep. */
    static Verdict check (const juce::String& text, int depthLimit);

    /** A few words for the log. */
    static const char* describe (Verdict verdict);

private:
    enum class Tag
    {
        none,    // no element: the parser gives up on the element it is in
        empty,   // an element without content (or one the parser stopped reading)
        opened,  // an element whose content comes next
    };

    XmlParseRehearsal (const juce::String& text, int depthLimit);
    Verdict run();

    void skipNextWhiteSpace();
    juce::juce_wchar readNextChar();
    Tag readTag();
    void readContentItem();
    void readQuotedString();
    void readCharacterData();
    /** Past `opening` characters and then past the next `closing`; false (and out of data)
        when no `closing` follows, as the parser would run out there too. */
    bool skipPast (int opening, const char* closing);
    void readReference (bool inCharacterData);
    void refuse (Verdict why);
    bool reachDepth (int depth);

    juce::String::CharPointerType input;
    const int limit;
    int depth = 0;
    bool outOfData = false;
    Verdict verdict = Verdict::parsable;
};
} // namespace Linkora
