/*
 * Checks the replacing of a file's contents by way of a temporary sibling, and the clearing away
 * of temporaries that a broken-off write leaves. makeTemporarySibling only picks a name,
 * replaceFileContents does a whole write, and removeStaleTemporaries recognises leftovers by the
 * target's name and returns how many it removed. The fixture creates the "store" folder before a
 * test body runs but puts no target there, so each test places what it needs. Counting what is
 * left in a folder shows up a forgotten temporary without knowing its name.
 */
#include "OddFiles.h"
#include "TestSupport.h"
#include "core/FileReplacement.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Linkora::Test
{
class FileReplacementTest : public DataHomeTest
{
protected:
    void SetUp() override { ASSERT_TRUE (folder().createDirectory()); }

    juce::File folder() const { return dataHome.getRoot().getChildFile ("store"); }
    juce::File target() const { return folder().getChildFile ("config.dat"); }
};

TEST_F (FileReplacementTest, OnlyTheTargetsOwnLeftoverTemporariesAreRemoved)
{
    struct Case
    {
        const char* name;
        bool removed;
    };
    // Two shapes count as leftovers: a dot, the target's full name, ".tmp-" and exactly 16 hex
    // digits of either case, or the older stem, "_temp", hex digits and the target's own
    // extension. "deadbeef" with its eight digits passes, "deadbeef1" with nine does not, and
    // "late" in "config_template.dat" is not hex.
    const Case cases[] = {
        { ".config.dat.tmp-0123456789abcdef", true },
        { ".config.dat.tmp-0123456789ABCDEF", true },
        { "config_temp1.dat", true },                  // the names earlier versions gave
        { "config_tempdeadbeef.dat", true },
        { "config.dat", false },
        { ".config.dat.tmp-0123456789abcde", false },  // one digit short
        { ".config.dat.tmp-0123456789abcdefa", false },
        { ".config.dat.tmp-0123456789abcdeg", false },
        { ".config.dat.tmp-", false },
        { ".linkora.dat.tmp-0123456789abcdef", false }, // another target's
        { "config_temp.dat", false },
        { "config_template.dat", false },
        { "config_tempdeadbeef1.dat", false },
        { "config_temp1a.xml", false },
        { "notes.txt", false },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (folder().getChildFile (c.name).replaceWithText ("x")) << c.name;

    int expectedCount = 0;
    for (const auto& c : cases)
        expectedCount += c.removed ? 1 : 0;
    // Four of the cases are marked as removed, so 4 is expected. The count alone could be right
    // with the wrong files gone, which is why each name is looked up afterwards.
    EXPECT_EQ (removeStaleTemporaries (target()), expectedCount);
    for (const auto& c : cases)
        EXPECT_EQ (folder().getChildFile (c.name).exists(), ! c.removed) << c.name;
}

TEST_F (FileReplacementTest, TheTemporaryAWriteUsesIsOneThatStartUpRemoves)
{
    // A killed write leaves exactly this name behind.
    const juce::File temporary = makeTemporarySibling (target());
    EXPECT_EQ (temporary.getParentDirectory(), folder());
    EXPECT_FALSE (temporary.exists());
    ASSERT_TRUE (temporary.replaceWithText ("half"));
    // The first name is taken by now, so another must come out. This call creates no file, and the
    // count below therefore stays at 1.
    EXPECT_NE (makeTemporarySibling (target()), temporary);
    EXPECT_EQ (removeStaleTemporaries (target()), 1);
    EXPECT_FALSE (temporary.exists());
}

TEST_F (FileReplacementTest, AReplacementLeavesOnlyTheNewFile)
{
    // The first write finds no target and the second an existing one, so both ways are covered.
    ASSERT_TRUE (replaceFileContents (target(), juce::String ("first")));
    ASSERT_TRUE (replaceFileContents (target(), juce::String ("second")));
    EXPECT_EQ (target().loadFileAsString(), "second");
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
TEST_F (FileReplacementTest, AnythingButARegularFileAtTheTargetIsLeftInPlace)
{
    for (const auto& odd : oddFiles())
    {
        SCOPED_TRACE (odd.name);
        placeOddFile (target(), odd);
        EXPECT_FALSE (replaceFileContents (target(), juce::String ("<config/>")));
        EXPECT_TRUE (oddFileIsInPlace (target(), odd));
        // The wildcard ".*" picks names that begin with a dot, as temporaries do, so whatever
        // stands at config.dat is not counted.
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary stays behind";
        // The path must be free again, because the next round places another odd file there.
        ASSERT_TRUE (target().deleteRecursively (false));
    }
}

TEST_F (FileReplacementTest, AFileKeptElsewhereThroughALinkIsReplacedWhereItLiesAndTheLinkStays)
{
    const juce::File elsewhere = dataHome.getRoot().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const juce::File kept = elsewhere.getChildFile ("kept.dat");
    const juce::File between = elsewhere.getChildFile ("between.dat");
    struct Case
    {
        const char* name;
        juce::String linkText;      // what target() is a link to
        juce::String betweenText;   // what `between` is a link to, when it is one
    };
    // A relative link is resolved from the folder it lies in: "../elsewhere/kept.dat" starts from
    // store, while "kept.dat" in the chained case starts from elsewhere, where `between` lies.
    const Case cases[] = {
        { "absolute link", kept.getFullPathName(), {} },
        { "relative link", "../elsewhere/kept.dat", {} },
        { "link to a link", between.getFullPathName(), "kept.dat" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written anew in each round, or the "later" of the round before would satisfy the check
        // on the contents.
        ASSERT_TRUE (kept.replaceWithText ("earlier"));
        ASSERT_EQ (::symlink (c.linkText.toRawUTF8(), target().getFullPathName().toRawUTF8()), 0);
        if (c.betweenText.isNotEmpty())
        {
            ASSERT_EQ (::symlink (c.betweenText.toRawUTF8(), between.getFullPathName().toRawUTF8()), 0);
        }

        ASSERT_TRUE (replaceFileContents (target(), juce::String ("later")));
        EXPECT_TRUE (target().isSymbolicLink()) << "the link was replaced by a file";
        // This is the raw text of the link, so a relative link that came back as an absolute path
        // would fail here.
        EXPECT_EQ (target().getNativeLinkedTarget(), c.linkText);
        EXPECT_EQ (kept.loadFileAsString(), "later") << "the linked file was left stale";
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "a temporary stayed beside the link";
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "a temporary stayed beside the file";

        // A run killed part-way leaves its temporary beside the linked file: start-up finds it.
        ASSERT_TRUE (makeTemporarySibling (kept).replaceWithText ("half"));
        // The leftover lies in elsewhere but the call names the link in store, so the link has to
        // be followed before the search.
        EXPECT_EQ (removeStaleTemporaries (target()), 1);

        // Removes the link itself and not the file it leads to. In the first two rounds there is
        // no `between` to delete, so its result is not asserted.
        ASSERT_TRUE (target().deleteFile());
        between.deleteFile();
    }
}
} // namespace Linkora::Test
