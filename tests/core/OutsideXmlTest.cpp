// Documents from outside are parsed, or refused where JUCE's parser would never return or
// would run out of stack.

#include "core/OutsideXml.h"
#include "core/ResourceRegistry.h"

#include <gtest/gtest.h>

using namespace Linkora;

namespace
{
TEST (OutsideXml, InstructionsFollowedByTextAreRefused)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool refused;   // before the parser sees it
        bool parses;
    };
    const Case cases[] = {
        { "declaration and document", "<?xml version=\"1.0\"?>\n<a><b>text</b></a>", false, true },
        { "instruction before an element", "<a><?pi data?> <b/></a>", false, true },
        { "instruction before the closing tag", "<a><?pi?></a>", false, true },
        { "comment before text", "<a><!-- c -->text</a>", false, true },
        { "instruction before text", "<a><?pi?>text</a>", true, false },
        { "instruction, comment, then text", "<a><?pi?> <!-- c --> <?pi?>\ntext</a>", true, false },
        { "instruction before an entity", "<a><?pi?>&amp;</a>", true, false },
        { "the declaration again, then text", "<a><b/><?xml version=\"1.0\"?>2\n<c>", true, false },
        { "instruction never closed: the parser stops", "<a><?pi text</a>", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (isParsableOutsideXml (c.text), ! c.refused);
        EXPECT_EQ (parseOutsideXml (c.text) != nullptr, c.parses);
    }
}

TEST (OutsideXml, DeclarationsAndReferencesThatHoldMarkupAreRefused)
{
    const char* const refused[][2] = {
        { "an entity that names itself", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"&&x;\">]><a>&x;</a>" },
        { "entities that name each other", "<!DOCTYPE a [<!ENTITY x \"&y;\"><!ENTITY y \"&x;\">]><a>&x;</a>" },
        { "a parameter entity", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><a>&x;</a>" },
        { "an internal subset without entities", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>" },
        { "an external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>" },
        { "an external document type", "<!DOCTYPE a SYSTEM \"a.dtd\"><a>&x;</a>" },
        { "a declaration in lower case", "<!doctype a><a/>" },
        { "a declaration after a comment", "<!-- c --><!DOCTYPE a><a/>" },
        { "an entity declaration in the content", "<a><!ENTITY x \"y\"></a>" },
        // Without declarations the parser takes an unknown name for its text, and a name that
        // starts with '<' for elements, parsed by a call of its own.
        { "a reference whose name is elements", "<a>&<b><b><b></b></b></b>;</a>" },
        // It would search the rest of the text for the ';' once for every '&'.
        { "a reference without its ';'", "<a>&amp</a>" },
        { "a reference without its ';' in an attribute", "<a b=\"&x\"/>" },
        // The parser steps over the character after the digits, here the end of the text.
        { "a hexadecimal reference cut off", "<a>&#x4" },
        { "a hexadecimal reference cut off in an attribute", "<a b='&#x" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c[0]);
        EXPECT_FALSE (isParsableOutsideXml (c[1]));
        EXPECT_EQ (parseOutsideXml (c[1]), nullptr);
    }

    // What looks like one but is not: a reference's name that starts elsewhere, markup in
    // an attribute value, a CDATA section or a comment.
    const char* const parsed[][2] = {
        { "an unknown name", "<a>&nbsp; x</a>" },
        { "a name with markup inside", "<a>&x<b>;</a>" },
        { "a one-character markup name", "<a>&<;</a>" },
        { "markup as a reference in an attribute", "<a b=\"&<c>;\"/>" },
        { "declarations as text", "<a>&lt;!DOCTYPE a&gt;</a>" },
        { "numeric references", "<a b='&#x41;&#66;'>&#x43;&#68;</a>" },
    };
    for (const auto& c : parsed)
    {
        SCOPED_TRACE (c[0]);
        EXPECT_TRUE (isParsableOutsideXml (c[1]));
        EXPECT_NE (parseOutsideXml (c[1]), nullptr);
    }
}

juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

/** Elements `depth` deep, each opened with `open` and closed with `close`; the innermost
    holds `inside`. */
juce::String nested (int depth, const juce::String& open = "<e>", const juce::String& close = "</e>",
                     const juce::String& inside = {})
{
    return repeated (open, depth) + inside + repeated (close, depth);
}

TEST (OutsideXml, ElementsNestedDeeperThanTheLimitAreRefused)
{
    const int limit = outsideXmlDepthLimit;
    struct Case
    {
        const char* what;
        juce::String text;
        bool parses;
    };
    const Case cases[] = {
        { "just under the limit", nested (limit - 1), true },
        { "at the limit", nested (limit), true },
        { "at the limit, the innermost empty", nested (limit - 1, "<e>", "</e>", "<e/>"), true },
        { "one over the limit", nested (limit + 1), false },
        { "one over the limit, the innermost empty", nested (limit, "<e>", "</e>", "<e/>"), false },
        { "deep enough to crash the parser", nested (40000), false },
        { "never closed", repeated ("<e>", 40000), false },
        { "with attributes and text", nested (limit + 1, "<e a='1' b=\"2\">x ", " y</e>"), false },
        // Siblings are not nested, however many there are.
        { "many siblings", "<r>" + repeated ("<e/>", 20000) + repeated ("<e>t</e>", 20000) + "</r>", true },
        { "siblings at the limit", nested (limit - 1, "<e>", "</e>", repeated ("<e/><e></e>", 300)), true },

        // What would fool a walk that counts tags without reading them as the parser does: a
        // closing or empty-element tag inside a value, a comment, an instruction, a CDATA
        // section or a reference's name closes nothing; the parser allows a gap, and a comment,
        // between '<' and the name.
        { "'/>' in attribute values", nested (limit + 1, "<e a=\"/>\" b='/>'>"), false },
        { "closing tags in attribute values", nested (limit + 1, "<e a='</e>'>"), false },
        { "closing tags in comments", nested (limit + 1, "<e><!-- </e> -->"), false },
        { "closing tags in CDATA sections", nested (limit + 1, "<e><![CDATA[</e>]]>"), false },
        { "closing tags in instructions", nested (limit + 1, "<e><?pi </e> ?>"), false },
        { "closing tags in a reference's name", nested (limit + 1, "<e>&x</e>;"), false },
        { "a gap after '<'", nested (limit + 1, "< e>"), false },
        { "a comment after '<'", nested (limit + 1, "<<!-- c -->e>"), false },

        // And the other way: what only looks like an opening tag opens nothing.
        { "opening tags in attribute values", "<r>" + repeated ("<e a='<e><e>' b=\"<e>\"/>", 400) + "</r>", true },
        { "opening tags in comments", "<r>" + repeated ("<!-- <e> -->", 400) + "</r>", true },
        { "opening tags in CDATA sections", "<r>" + repeated ("<e><![CDATA[<e><e>]]></e>", 400) + "</r>", true },
        { "opening tags as references", "<r>" + repeated ("&lt;e&gt;", 400) + "</r>", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (isParsableOutsideXml (c.text), c.parses);
        EXPECT_EQ (parseOutsideXml (c.text) != nullptr, c.parses);
    }
}

TEST (OutsideXml, DocumentsThatAreLetThroughParseAsTheyDidBefore)
{
    const juce::String documents[] = {
        getUnscrambledText ("config_xml_obtxt"),
        juce::File (LINKORA_SOURCE_DIR "/tools/memberservice/config.xml").loadFileAsString(),
        "<response><status>success</status><pin>12345678</pin><pinStatus>unconfirmed</pinStatus></response>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n<linkora>\n  <dalrit serial=\"DR-1\" "
        "note='a &amp; b &lt;c&gt; &#x263A;'>\n    <emped id=\"107187\"/>text &quot;here&quot;<![CDATA[<raw> & ]]>"
        "\n  </dalrit>\n</linkora>\n",
        nested (outsideXmlDepthLimit, "<e n='1'>", "</e>", "deepest"),
    };
    for (const auto& text : documents)
    {
        SCOPED_TRACE (text.substring (0, 80).toStdString());
        ASSERT_GT (text.length(), 0);
        const auto expected = juce::parseXML (text);
        ASSERT_NE (expected, nullptr);
        const auto actual = parseOutsideXml (text);
        ASSERT_NE (actual, nullptr);
        EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false));
        EXPECT_EQ (actual->toString(), expected->toString());
    }
}
} // namespace
