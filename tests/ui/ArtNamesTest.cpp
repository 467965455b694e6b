#include "core/ResourceRegistry.h"
#include "ui/art/ArtTable.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace Linkora
{
namespace
{
// Every image of the table is embedded under its name, at the size the table gives, and at
// twice that size for dense displays.
TEST (ArtNames, EveryTableImageIsEmbeddedAtItsSize)
{
    std::set<std::string> seen;
    for (const auto& row : Art::table())
    {
        SCOPED_TRACE (row.name);
        EXPECT_TRUE (seen.insert (row.name).second) << "named twice";
        ASSERT_TRUE (hasResource (row.name.c_str()));
        const auto image = getResourceImage (row.name.c_str());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), row.width);
        EXPECT_EQ (image.getHeight(), row.height);
        const auto twin = getResourceImage (Art::hiResName (row.name).c_str());
        EXPECT_EQ (twin.getWidth(), 2 * row.width);
        EXPECT_EQ (twin.getHeight(), 2 * row.height);
    }
}

// Every image name the code asks for by name (a literal "..._png" anywhere in the sources)
// is in the table. Names put together from parts (the button state sets) are checked by the
// button and theme tests, which fetch them. The table itself (src/ui/art) is the other side.
TEST (ArtNames, EveryImageTheCodeNamesIsInTheTable)
{
    const std::regex literal ("\"([a-z][a-z0-9_]*_png)\"");
    const auto sources = juce::File (LINKORA_SOURCE_DIR).getChildFile ("src");
    ASSERT_TRUE (sources.isDirectory());
    int files = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (sources, true, "*.cpp;*.h", juce::File::findFiles))
    {
        if (entry.getFile().isAChildOf (sources.getChildFile ("ui/art")))
            continue;
        const auto text = entry.getFile().loadFileAsString().toStdString();
        ++files;
        for (std::sregex_iterator it (text.begin(), text.end(), literal), end; it != end; ++it)
            EXPECT_NE (Art::find ((*it)[1].str()), nullptr)
                << (*it)[1].str() << " (asked for in " << entry.getFile().getFileName() << ") is not in the art table";
    }
    EXPECT_GT (files, 0);
}
} // namespace
} // namespace Linkora
