// The built program's first start where the usual data folder cannot be had: it either
// finds a private folder of its own and says where, or says why not and refuses to start.
// Either way it writes nothing into the folder it was started from.

#include "TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace Linkora::Test
{
namespace
{
struct ProgramRun
{
    int exitCode = -1;  // -1: it did not end by itself
    juce::String errorText;
};

/** Runs the built program in `folder` with exactly this environment (no display: it must
    not need one to get this far) and waits for it to end. */
ProgramRun runProgram (const juce::File& folder, const std::vector<std::string>& environment, const juce::File& errorFile)
{
    const std::string program = juce::String (LINKORA_BIN_DIR "/linkora").toStdString();
    std::vector<std::string> arguments { program, "-d", "--waittime-expected-device=1", "--launch-daemon=0" };
    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    // No display: without DISPLAY the toolkit would try ":0", where another test's X server
    // may run for a moment and then go, which the program rightly takes as a lost display.
    auto environmentCopy = environment;
    environmentCopy.push_back ("DISPLAY=:65000");
    // The sanitizer trees' options (and their suppressions) must reach the program as well.
    for (const char* name : { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
        if (const char* value = std::getenv (name))
            environmentCopy.push_back (std::string (name) + "=" + value);
    for (auto& entry : environmentCopy)
        envp.push_back (entry.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_addchdir_np (&actions, folder.getFullPathName().toRawUTF8());
    ::posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen (&actions, 2, errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = ::posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy (&actions);
    ProgramRun run;
    if (spawned != 0)
    {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror (spawned);
        return run;
    }

    int status = 0;
    const bool ended = waitUntil ([&] { return ::waitpid (child, &status, WNOHANG) == child; }, 60000, 20);
    if (! ended)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &status, 0);
    }
    else if (WIFEXITED (status))
    {
        run.exitCode = WEXITSTATUS (status);
    }
    run.errorText = errorFile.loadFileAsString();
    return run;
}

/** Everything in a folder, hidden entries included. */
long entriesIn (const juce::File& folder)
{
    const std::filesystem::directory_iterator entries (folder.getFullPathName().toStdString());
    return (long) std::distance (begin (entries), end (entries));
}

mode_t permissionsOf (const juce::File& folder)
{
    struct stat info {};
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 0777 : 0;
}
} // namespace

/** A fresh root per case, with a folder to start in, a usable home, a usable temporary
    folder and a file that stands where a folder cannot be made (even for root). */
class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = getProcessFolder().getChildFile ("first-start").getNonexistentSibling();
        ASSERT_TRUE (startFolder().createDirectory());
        ASSERT_TRUE (home().createDirectory());
        ASSERT_TRUE (temp().createDirectory());
        ASSERT_TRUE (aFile().replaceWithText ("not a folder"));
    }
    void TearDown() override
    {
        if (! HasFailure())
            root.deleteRecursively();
    }

    juce::File startFolder() const { return root.getChildFile ("start here"); }
    juce::File home() const { return root.getChildFile ("home"); }
    juce::File temp() const { return root.getChildFile ("tmp"); }
    juce::File aFile() const { return root.getChildFile ("a file"); }
    juce::File errorFile() const { return root.getChildFile ("stderr.txt"); }

    juce::File root;
};

TEST_F (FirstStartTest, WithoutAnyUsableFolderTheProgramSaysSoAndRefusesToStart)
{
    const std::string file = aFile().getFullPathName().toStdString();
    // The message names what could not be used: the data folder, or the missing home.
    const std::string dataFolder = "data folder <" + file + "/.local/share/Vorn/VornNet Linkora> cannot be made or written";
    struct Case
    {
        const char* what;
        std::vector<std::string> environment;
        std::string reason;
    };
    const Case cases[] = {
        { "home a file, no runtime folder, no temporary folder",
          { "HOME=" + file, "XDG_RUNTIME_DIR=" + file, "TMPDIR=" + file + "/tmp" },
          dataFolder + " and no private folder could be made for the data\n" },
        { "home set empty, the others unset or relative",
          { "HOME=", "XDG_DATA_HOME=relative", "XDG_RUNTIME_DIR=relative", "TMPDIR=" + file },
          "no home folder (HOME is not an absolute path, or the user has none) and no private folder could be made for the data\n" },
        { "data home unusable, home usable, no private folder",
          { "XDG_DATA_HOME=" + file, "HOME=" + home().getFullPathName().toStdString(), "XDG_RUNTIME_DIR=" + file,
            "TMPDIR=" + file },
          {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto environment = c.environment;
        environment.push_back ("PATH=/usr/bin:/bin");
        const ProgramRun run = runProgram (startFolder(), environment, errorFile());

        EXPECT_NE (run.exitCode, 0);
        EXPECT_NE (run.exitCode, -1) << "the program did not end";
        const juce::String reason = ! c.reason.empty()
                                        ? juce::String (c.reason)
                                        : "XDG_DATA_HOME <" + aFile().getFullPathName() + "> cannot be used and no private folder could be made for the data\n";
        EXPECT_TRUE (run.errorText.contains (reason)) << run.errorText;
        EXPECT_TRUE (run.errorText.contains ("no data folder: not starting\n")) << run.errorText;
        EXPECT_EQ (entriesIn (startFolder()), 0);
        EXPECT_FALSE (home().getChildFile (".local").exists());
    }
}

TEST_F (FirstStartTest, WithoutTheUsualFolderTheProgramRunsInAPrivateFolderItNames)
{
    const std::string file = aFile().getFullPathName().toStdString();
    const std::string tmp = temp().getFullPathName().toStdString();
    struct Case
    {
        const char* what;
        std::vector<std::string> environment;
        std::string reason;
    };
    const Case cases[] = {
        { "home a file", { "HOME=" + file, "XDG_RUNTIME_DIR=" + file, "TMPDIR=" + tmp },
          "data folder <" + file + "/.local/share/Vorn/VornNet Linkora> cannot be made or written" },
        { "data home cannot be made, home usable",
          { "XDG_DATA_HOME=" + file + "/data", "HOME=" + home().getFullPathName().toStdString(), "TMPDIR=" + tmp },
          "XDG_DATA_HOME <" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        temp().deleteRecursively();
        ASSERT_TRUE (temp().createDirectory());
        auto environment = c.environment;
        environment.push_back ("PATH=/usr/bin:/bin");
        const ProgramRun run = runProgram (startFolder(), environment, errorFile());
        EXPECT_EQ (run.exitCode, 0) << run.errorText;

        // Named on standard error, private, and where the program really wrote its log.
        const juce::File folder = temp().getChildFile ("VornNet Linkora-" + juce::String ((int) ::geteuid()));
        EXPECT_TRUE (run.errorText.contains (juce::String (c.reason))) << run.errorText;
        EXPECT_TRUE (run.errorText.contains (": data, log and lock go to " + folder.getFullPathName() + "\n")) << run.errorText;
        EXPECT_EQ (permissionsOf (folder), (mode_t) 0700);
        EXPECT_TRUE (folder.getChildFile ("linkora.log").existsAsFile());
        EXPECT_EQ (entriesIn (startFolder()), 0);
        EXPECT_FALSE (home().getChildFile (".local").exists());
    }
}
} // namespace Linkora::Test
