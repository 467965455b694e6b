#include "XmlParseRehearsal.h"

#include <cstring>

// Each step below follows the parser's own (juce_XmlDocument.cpp of JUCE 7) so that the walk
// meets the same characters in the same roles: a '<' inside a comment, an attribute value, a
// CDATA section or a reference's name is no tag to the parser, and none to the walk. The walk
// is linear: every step moves forward or ends the walk, and a search that fails ends it.

namespace Linkora
{
namespace
{
using Pointer = juce::String::CharPointerType;

/** The parser's characters of names (letters, digits, '_', '-', ':' and '.'). */
bool isIdentifierChar (juce::juce_wchar c)
{
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
    if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
        return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

Pointer endOfToken (Pointer p)
{
    while (isIdentifierChar (*p))
        ++p;
    return p;
}

bool startsWith (Pointer p, const char* ascii, int length)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (ascii), length) == 0;
}
} // namespace

XmlParseRehearsal::Verdict XmlParseRehearsal::check (const juce::String& text, int depthLimit)
{
    // The parser reads a document type declaration only at the start, but nowhere does one
    // belong in our documents: refused wherever it stands, in any case.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return Verdict::declaration;
    return XmlParseRehearsal (text, depthLimit).run();
}

const char* XmlParseRehearsal::describe (Verdict verdict)
{
    switch (verdict)
    {
        case Verdict::parsable: return "parsable";
        case Verdict::declaration: return "it declares a document type or an entity";
        case Verdict::tooDeep: return "its elements are nested too deep";
        case Verdict::markupReference: return "a reference in it holds markup";
        case Verdict::unterminatedReference: return "a reference in it has no end";
        case Verdict::pastTheEnd: return "a reference in it runs past its end";
        case Verdict::endless: return "the parser would never get through it";
    }
    return "?";
}

XmlParseRehearsal::XmlParseRehearsal (const juce::String& text, int depthLimit)
    : input (text.getCharPointer()), limit (depthLimit)
{
}

XmlParseRehearsal::Verdict XmlParseRehearsal::run()
{
    if (input.isEmpty())
        return verdict;

    // The declaration: skipping comments and instructions already passes over it, as in the parser.
    skipNextWhiteSpace();
    if (startsWith (input, "<?xml", 5))
    {
        const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));
        if (headerEnd.isEmpty())
            return verdict;
        input = headerEnd + 2;
        skipNextWhiteSpace();
    }

    // The top element, then its content item by item until it is closed; the parser stops
    // there, and so does the walk.
    if (readTag() != Tag::opened)
        return verdict;
    while (depth > 0 && ! outOfData && verdict == Verdict::parsable)
        readContentItem();
    return verdict;
}

void XmlParseRehearsal::refuse (Verdict why)
{
    if (verdict == Verdict::parsable)
        verdict = why;
    outOfData = true;  // nothing after a refusal matters
}

bool XmlParseRehearsal::reachDepth (int reached)
{
    if (reached <= limit)
        return true;
    refuse (Verdict::tooDeep);
    return false;
}

void XmlParseRehearsal::skipNextWhiteSpace()
{
    for (;;)
    {
        input.incrementToEndOfWhitespace();
        if (input.isEmpty())
        {
            outOfData = true;
            return;
        }
        if (*input != '<')
            return;
        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
        {
            if (! skipPast (4, "-->"))
                return;
            continue;
        }
        if (input[1] == '?')
        {
            if (! skipPast (2, "?>"))
                return;
            continue;
        }
        return;
    }
}

juce::juce_wchar XmlParseRehearsal::readNextChar()
{
    const auto c = input.getAndAdvance();
    if (c == 0)
    {
        outOfData = true;
        --input;
    }
    return c;
}

XmlParseRehearsal::Tag XmlParseRehearsal::readTag()
{
    skipNextWhiteSpace();
    if (outOfData || *input != '<')
        return Tag::none;

    ++input;
    auto nameEnd = endOfToken (input);
    if (nameEnd == input)
    {
        // The parser allows a gap (white space, comments, instructions) after the '<'.
        skipNextWhiteSpace();
        nameEnd = endOfToken (input);
        if (nameEnd == input)
            return Tag::none;
    }
    input = nameEnd;
    // The element is made here, one deeper than the one it is in, whatever follows.
    if (! reachDepth (depth + 1))
        return Tag::none;

    // The attributes, up to the end of the tag. Wherever the parser stops reading the tag
    // with an error, it keeps the element as it is, with no content, and goes on after it.
    for (;;)
    {
        skipNextWhiteSpace();
        const auto c = *input;
        if (c == '/' && input[1] == '>')
        {
            input += 2;
            return Tag::empty;
        }
        if (c == '>')
        {
            ++input;
            ++depth;
            return Tag::opened;
        }
        if (! isIdentifierChar (c))
            return Tag::empty;

        input = endOfToken (input);
        skipNextWhiteSpace();
        if (readNextChar() != '=')
            return Tag::empty;
        skipNextWhiteSpace();
        if (*input != '"' && *input != '\'')
            return Tag::empty;
        readQuotedString();
        if (verdict != Verdict::parsable)
            return Tag::none;
    }
}

void XmlParseRehearsal::readContentItem()
{
    const auto itemStart = input;
    skipNextWhiteSpace();
    if (outOfData)
        return;  // the parser gives up on every open element

    if (*input != '<')
    {
        // Character data, read from before the white space, comments and instructions just
        // skipped; an instruction stops it, so it may end where it began. The parser then
        // skips and reads the same again, for ever.
        input = itemStart;
        readCharacterData();
        if (! outOfData && input == itemStart)
            refuse (Verdict::endless);
        return;
    }

    if (input[1] == '/')
    {
        const int closeTag = input.indexOf ((juce::juce_wchar) '>');
        if (closeTag < 0)
        {
            // Every open element stops at this same tag: nothing deeper follows.
            outOfData = true;
            return;
        }
        input += closeTag + 1;
        --depth;
        return;
    }

    if (input[1] == '!' && startsWith (input + 2, "[CDATA[", 7))
    {
        input += 9;
        for (;; ++input)
        {
            if (*input == 0)
            {
                outOfData = true;
                return;
            }
            if (*input == ']' && input[1] == ']' && input[2] == '>')
            {
                input += 3;
                return;
            }
        }
    }

    if (readTag() == Tag::none)
        --depth;  // the parser leaves the element it is in and goes on in the one around it
}

void XmlParseRehearsal::readQuotedString()
{
    const auto quote = readNextChar();
    while (! outOfData)
    {
        const auto c = readNextChar();
        if (c == quote)
            return;
        --input;

        if (c == '&')
        {
            readReference (false);
            continue;
        }
        for (;; ++input)
        {
            const auto character = *input;
            if (character == quote)
            {
                ++input;
                return;
            }
            if (character == '&')
                break;
            if (character == 0)
            {
                outOfData = true;
                break;
            }
        }
    }
}

bool XmlParseRehearsal::skipPast (int opening, const char* closing)
{
    input += opening;
    const int at = input.indexOf (juce::CharPointer_ASCII (closing));
    if (at < 0)
    {
        outOfData = true;
        return false;
    }
    input += at + (int) std::strlen (closing);
    return true;
}

void XmlParseRehearsal::readCharacterData()
{
    for (;;)
    {
        const auto c = *input;
        if (c == '<')
        {
            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                if (! skipPast (4, "-->"))
                    return;
                continue;
            }
            return;
        }
        if (c == 0)
        {
            outOfData = true;
            return;
        }
        if (c == '&')
        {
            readReference (true);
            if (verdict != Verdict::parsable)
                return;
            continue;
        }
        while (*input != '<' && *input != '&' && *input != 0)
            ++input;
    }
}

void XmlParseRehearsal::readReference (bool inCharacterData)
{
    ++input;  // the '&'
    for (const auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
    {
        const int length = (int) strlen (named);
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), length) == 0)
        {
            input += length;
            return;
        }
    }

    if (*input == '#')
    {
        ++input;
        if (*input == 'x' || *input == 'X')
        {
            ++input;
            int digits = 0;
            while (*input != ';')
            {
                if (juce::CharacterFunctions::getHexDigitValue (*input) < 0 || ++digits > 8)
                    break;
                ++input;
            }
            // The parser steps over the character that ended the number, even the text's end.
            if (*input == 0)
            {
                refuse (Verdict::pastTheEnd);
                return;
            }
            ++input;
        }
        else if (*input >= '0' && *input <= '9')
        {
            for (int digits = 0;; ++input)
            {
                if (*input == 0)
                    return;
                if (*input == ';' || ++digits > 12)
                    break;
            }
            ++input;
        }
        return;
    }

    // Any other name is looked up among the declared entities (there are none) and stands
    // for itself; in character data, a name that starts with '<' is read as elements.
    const int semicolon = input.indexOf ((juce::juce_wchar) ';');
    if (semicolon < 0)
    {
        refuse (Verdict::unterminatedReference);
        return;
    }
    if (inCharacterData && *input == '<' && semicolon > 1)
    {
        refuse (Verdict::markupReference);
        return;
    }
    input += semicolon + 1;
}
} // namespace Linkora
