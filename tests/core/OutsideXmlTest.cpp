// Documents from outside are parsed, or refused where JUCE's parser would never return.

#include "core/OutsideXml.h"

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
} // namespace
