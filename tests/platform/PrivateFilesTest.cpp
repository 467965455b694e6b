// The data folder and what the program writes are its user's alone, while the programs it
// starts keep the file mask the user gave the program.

#include "TestSupport.h"
#include "platform/PrivateFiles.h"
#include "platform/Processes.h"

#include <sys/stat.h>

namespace Linkora::Test
{
namespace
{
// Uses lstat, so a symbolic link would be reported itself and not what it names. The mask 07777
// drops the file type but keeps the setuid, setgid and sticky bits, so a stray one of those would
// fail a comparison too.
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
    return info.st_mode & 07777;
}

// chmod applies the mode as given, whatever the file mask is, so a starting mode such as 0777
// really holds.
void setMode (const juce::File& file, mode_t mode)
{
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0) << file.getFullPathName();
}

/** Restores the test program's own mask, whatever a test set. */
class FileMaskTest : public DataHomeTest
{
protected:
    // The mask is one value for the whole process, so a change left in place would reach the tests
    // that run afterwards.
    void TearDown() override { ::umask (Platform::inheritedFileMask()); }
};
} // namespace

TEST_F (FileMaskTest, EveryEntryOfAFolderMadeByAnEarlierVersionBecomesPrivateButNotWhatALinkNames)
{
    const auto root = dataHome.getRoot().getChildFile ("data");
    const auto nested = root.getChildFile ("simulator/deeper");
    // Creates root and "simulator" on the way, so the folders in the table exist before their
    // modes are set.
    ASSERT_TRUE (nested.createDirectory());
    const auto outside = dataHome.getRoot().getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("not ours to change"));
    setMode (outside, 0644);

    struct Entry
    {
        juce::File file;
        mode_t before, after;
    };
    // Group and others lose everything, while the owner's bits stay as they were: 0640 becomes
    // 0600, and the executable "tool" goes from 0755 to 0700, so it can still be run.
    const std::vector<Entry> entries {
        { root, 0755, 0700 },
        { root.getChildFile ("simulator"), 0775, 0700 },
        { nested, 0777, 0700 },
        { root.getChildFile ("linkora.log"), 0644, 0600 },
        { root.getChildFile ("linkora.dat"), 0666, 0600 },
        { nested.getChildFile ("band.json"), 0640, 0600 },
        { root.getChildFile ("tool"), 0755, 0700 },
        { root.getChildFile ("already.txt"), 0600, 0600 },
    };
    for (const auto& entry : entries)
    {
        if (! entry.file.isDirectory())
        {
            ASSERT_TRUE (entry.file.replaceWithText ("x"));
        }
        setMode (entry.file, entry.before);
    }
    // The link is made inside root and points to the file outside it. A chmod through the link
    // would change that file's 0644.
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("link"), true));

    EXPECT_TRUE (Platform::makeFolderPrivate (root));
    for (const auto& entry : entries)
        EXPECT_EQ (modeOf (entry.file), entry.after) << entry.file.getFullPathName();
    EXPECT_EQ (modeOf (outside), 0644u) << "a link's target is left alone";
}

TEST_F (FileMaskTest, NewFilesArePrivateAndAStartedProgramGetsTheUsersMaskBack)
{
    ::umask (022);
    Platform::keepNewFilesPrivate();
    const auto made = dataHome.getRoot().getChildFile ("made.txt");
    ASSERT_TRUE (made.replaceWithText ("private"));
    // A new file asks for 0666; with group and others masked out, 0600 is left.
    EXPECT_EQ (modeOf (made), 0600u);

    // The started program writes what its mask is and makes a file of its own.
    const auto script = dataHome.getRoot().getChildFile ("report-mask");
    const auto answer = dataHome.getRoot().getChildFile ("mask.txt");
    const auto childFile = dataHome.getRoot().getChildFile ("child.txt");
    // The script creates its own file first and renames the finished answer into place last. Once
    // the answer exists, both files are ready to be checked.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n: > \"" + childFile.getFullPathName() + "\"\numask > \"" + answer.getFullPathName()
                                         + ".part\"\nmv \"" + answer.getFullPathName() + ".part\" \"" + answer.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));
    ASSERT_TRUE (Platform::startProcess (script));
    ASSERT_TRUE (waitUntil ([&] { return answer.existsAsFile(); }));
    EXPECT_EQ (answer.loadFileAsString().trim(), "0022");
    // The child works under 022 again, so 0666 becomes 0644, although this process still creates
    // files as 0600.
    EXPECT_EQ (modeOf (childFile), 0644u);
}
} // namespace Linkora::Test
