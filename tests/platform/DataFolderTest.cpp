/*
 * Checks which folder Platform::findDataFolder() picks for given values of XDG_DATA_HOME, HOME,
 * XDG_RUNTIME_DIR and TMPDIR, with what permissions, and what it says on standard error. Each test
 * lays out files and folders below the fixture's root, sets the variables and only then makes the
 * call, since the environment is the input. The call mostly goes through a helper that captures
 * standard error and keeps the text in the fixture for the checks that follow.
 */
#include "ScopedEnv.h"
#include "TestSupport.h"
#include "platform/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Linkora::Test
{
namespace
{
// Uses lstat so that a symbolic link standing in for the folder is not followed. A trailing slash
// would make it follow the link after all, which is why callers drop the last character of the
// folder name. If the call fails, the expectation fails and the zeroed struct gives 0.
mode_t permissionsOf (const juce::String& path)
{
    struct stat info {};
    EXPECT_EQ (::lstat (path.toRawUTF8(), &info), 0) << path;
    return info.st_mode & 0777;
}

class DataFolderTest : public DataHomeTest
{
protected:
    /** findDataFolder() with what it wrote on standard error. */
    juce::String findCapturingStderr()
    {
        const juce::File captured = dataHome.getRoot().getChildFile ("stderr.txt");
        // Text buffered before the redirection must go to the real standard error, not into the
        // capture.
        std::fflush (stderr);
        const int saved = ::dup (2);
        // O_TRUNC empties the file for each capture, so a test that calls this in a loop sees the
        // latest output only.
        const int fd = ::open (captured.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2 (fd, 2);
        ::close (fd);
        const juce::String folder = Platform::findDataFolder();
        // Flushed while descriptor 2 still points at the file; later, buffered text would miss the
        // capture and an expected message would seem absent.
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);
        errorText = captured.loadFileAsString();
        return folder;
    }

    juce::File root() const { return dataHome.getRoot(); }

    juce::String errorText;
};
} // namespace

TEST_F (DataFolderTest, WithoutAUsableHomeAPrivateFolderIsUsedAndNamedOnStderr)
{
    // A regular file where the home should be: nothing can be created below it, not even by root,
    // whom permission bits would not stop.
    const juce::File blocker = root().getChildFile ("home-is-a-file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const juce::File temp = root().getChildFile ("tmp");
    ASSERT_TRUE (temp.createDirectory());

    // HOME unusable in each way a user met: a file, empty, relative.
    const juce::String homes[] = { blocker.getFullPathName(), "", "relative/home" };
    // The temporary folder is not emptied between passes, so later passes also meet the private
    // folder left by the first one.
    for (const auto& home : homes)
    {
        SCOPED_TRACE (home);
        const ScopedEnv noDataHome ("XDG_DATA_HOME", nullptr);
        const ScopedEnv noRuntime ("XDG_RUNTIME_DIR", nullptr);
        const ScopedEnv homeEnv ("HOME", home);
        const ScopedEnv tmpEnv ("TMPDIR", temp.getFullPathName());

        const juce::String folder = findCapturingStderr();
        // The added "/" demands a folder below the temporary one; the temporary folder itself or a
        // sibling such as "tmp2" would not pass.
        ASSERT_TRUE (folder.startsWith (temp.getFullPathName() + "/")) << folder;
        EXPECT_TRUE (folder.endsWithChar ('/'));
        EXPECT_NE (juce::File (folder), juce::File::getCurrentWorkingDirectory());
        EXPECT_TRUE (juce::File (folder).isDirectory());
        EXPECT_EQ (permissionsOf (folder.dropLastCharacters (1)), (mode_t) 0700);
        EXPECT_TRUE (errorText.contains (folder.dropLastCharacters (1))) << errorText;
    }
}

TEST_F (DataFolderTest, TheRuntimeDirectoryIsPreferredToTheTemporaryOne)
{
    const juce::File runtime = root().getChildFile ("run");
    ASSERT_TRUE (runtime.createDirectory());
    // TMPDIR is left alone here: a fallback to the temporary directory would lie outside "run" and
    // fail the prefix check.
    const ScopedEnv noDataHome ("XDG_DATA_HOME", nullptr);
    const ScopedEnv runtimeEnv ("XDG_RUNTIME_DIR", runtime.getFullPathName());
    const ScopedEnv homeEnv ("HOME", "");

    const juce::String folder = findCapturingStderr();
    EXPECT_TRUE (folder.startsWith (runtime.getFullPathName() + "/")) << folder;
    EXPECT_EQ (permissionsOf (folder.dropLastCharacters (1)), (mode_t) 0700);
    EXPECT_TRUE (errorText.isNotEmpty());
}

TEST_F (DataFolderTest, AFolderOthersCanEnterInTheTemporaryDirectoryIsNotUsed)
{
    const juce::File temp = root().getChildFile ("tmp");
    ASSERT_TRUE (temp.createDirectory());
    const ScopedEnv noDataHome ("XDG_DATA_HOME", nullptr);
    const ScopedEnv noRuntime ("XDG_RUNTIME_DIR", nullptr);
    const ScopedEnv homeEnv ("HOME", "");
    const ScopedEnv tmpEnv ("TMPDIR", temp.getFullPathName());

    // Someone made the usual name first, open to all: a fresh private folder is made instead.
    const juce::String usual = Platform::findDataFolder().dropLastCharacters (1);
    ASSERT_TRUE (usual.isNotEmpty());
    // chmod sets the mode exactly, whereas the mode given to mkdir would be cut down by the
    // process's umask.
    ASSERT_EQ (::chmod (usual.toRawUTF8(), 0777), 0);

    const juce::String folder = findCapturingStderr().dropLastCharacters (1);
    ASSERT_TRUE (folder.startsWith (temp.getFullPathName() + "/")) << folder;
    // The environment is the same for both calls, so a different name shows that the opened folder
    // was passed over, not tightened and reused.
    EXPECT_NE (folder, usual);
    EXPECT_EQ (permissionsOf (folder), (mode_t) 0700);
}

TEST_F (DataFolderTest, AUsableHomeIsUsedQuietly)
{
    const juce::File home = root().getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    const ScopedEnv noDataHome ("XDG_DATA_HOME", nullptr);
    const ScopedEnv homeEnv ("HOME", home.getFullPathName());

    EXPECT_EQ (findCapturingStderr(), home.getFullPathName() + "/.local/share/Vorn/VornNet Linkora/");
    EXPECT_EQ (errorText, "");
    // Made for the user alone, even by a process whose mask lets others in.
    EXPECT_EQ (permissionsOf (home.getFullPathName() + "/.local/share/Vorn/VornNet Linkora"), 0700u);
}
TEST_F (DataFolderTest, XdgDataHomeIsIgnoredWhenInvalidAndLeftForAPrivateFolderWhenUnusable)
{
    const juce::File home = root().getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    const juce::File blocker = root().getChildFile ("a-file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const juce::File temp = root().getChildFile ("tmp");
    // Kept as bytes in a std::string, because one path built from it below is not valid UTF-8.
    const std::string rootBytes = root().getFullPathName().toStdString();
    const juce::String inHome = home.getFullPathName() + "/.local/share/Vorn/VornNet Linkora/";

    struct Case
    {
        const char* what;
        const char* dataHome;  // nullptr: unset
        bool privateFolder;    // else the one in the home folder
    };
    // The table stores plain pointers into these three strings, so they must outlive it and stay
    // unchanged.
    const std::string aFile = blocker.getFullPathName().toStdString();
    const std::string belowAFile = aFile + "/data";
    // In UTF-8, 0xe9 opens a three-byte sequence, but "j" follows, so the name is invalid. Read as
    // Latin-1 it would spell the accented name that the last check of this test looks for.
    const std::string notUtf8 = rootBytes + "/d\xe9j\xe0";
    const Case cases[] = {
        // Unset, empty or relative: invalid by the XDG rules, so the home folder's default.
        { "unset", nullptr, false },
        { "empty", "", false },
        { "relative", "data", false },
        // Set to a folder that cannot be used: not quietly into the home folder the user
        // moved the data out of, but a private folder that standard error names.
        { "a file", aFile.c_str(), true },
        { "below a file", belowAFile.c_str(), true },
        { "not UTF-8, so no path a juce::File can name", notUtf8.c_str(), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The first three rows create .local in the home folder; left there, it would fail the
        // later rows' check that the home was not touched.
        home.getChildFile (".local").deleteRecursively();
        temp.deleteRecursively();
        ASSERT_TRUE (temp.createDirectory());
        const ScopedEnv dataHomeEnv ("XDG_DATA_HOME", c.dataHome);
        const ScopedEnv homeEnv ("HOME", home.getFullPathName());
        const ScopedEnv noRuntime ("XDG_RUNTIME_DIR", nullptr);
        const ScopedEnv tmpEnv ("TMPDIR", temp.getFullPathName());

        const juce::String folder = findCapturingStderr();
        if (c.privateFolder)
        {
            ASSERT_TRUE (folder.startsWith (temp.getFullPathName() + "/")) << folder;
            EXPECT_EQ (permissionsOf (folder.dropLastCharacters (1)), (mode_t) 0700);
            // Only the text up to "<" is compared, so one check serves every unusable value,
            // including the one that is not UTF-8.
            EXPECT_TRUE (errorText.startsWith ("XDG_DATA_HOME <")) << errorText;
            // The message gives the folder without its trailing slash, and the line break in the
            // pattern makes sure that the name ends there.
            EXPECT_TRUE (errorText.contains ("> cannot be used: data, log and lock go to " + folder.dropLastCharacters (1) + "\n"))
                << errorText;
            EXPECT_FALSE (home.getChildFile (".local").exists());
        }
        else
        {
            EXPECT_EQ (folder, inHome);
            EXPECT_EQ (errorText, "");
        }
    }
    // The bytes that are not UTF-8 never became another folder's name.
    EXPECT_FALSE (root().getChildFile (juce::String::fromUTF8 ("d\xc3\xa9j\xc3\xa0")).exists());
}
} // namespace Linkora::Test
