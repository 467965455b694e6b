/*
 * Checks the log through its file: how a line looks, which lines are encrypted, filtered, cut or
 * synced, and what opening does to a file already there. A test usually calls open(), which is
 * initLog and then openLog, logs a few messages and reads them back with messageLines(). Levels
 * and the encryption switch are set through free functions and outlast a test, so the fixture
 * resets them at both ends. Debug lines are encrypted by default, and tests that need their text
 * switch that off or decrypt them.
 */
#include "LogTestSupport.h"
#include "LogDecrypt.h"
#include "OddFiles.h"
#include "platform/FileWrites.h"

#include <cerrno>
#include <fcntl.h>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>

namespace Linkora::Test
{
namespace
{
// Group 1 holds the stars, 2 to 5 the time, 6 the source, 7 its line, 8 the thread id and 9 the
// message. "**[9:05:07.123][Web 10][4711] text" matches; the hour may have one digit or two.
const std::regex lineHead (R"(^(\**)\[(\d{1,2}):(\d{2}):(\d{2})\.(\d{3})\]\[(\S+) (\d+)\]\[(\d+)\] (.*)$)");
} // namespace

TEST_F (LogTest, LineCarriesMarkerTimeSourceLineAndThread)
{
    struct Case
    {
        int level;
        const char* marker;
    };
    // The graver the level, the more stars: 4 minus the level, so level 1 has three and level 4
    // none.
    const Case cases[] = { { 1, "***" }, { 2, "**" }, { 3, "*" }, { 4, "" } };

    setLogEncryptionDisabled (true);
    open();
    for (const auto& c : cases)
        log (c.level, "Options", 722, "level %d message\n", c.level);

    // Blank lines and the opening line have no message head and are left out, so line i belongs to
    // case i.
    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), std::size (cases));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::smatch m;
        ASSERT_TRUE (std::regex_match (lines[i], m, lineHead)) << lines[i];
        EXPECT_EQ (m[1], cases[i].marker);
        EXPECT_LT (std::stoi (m[2]), 24);
        EXPECT_EQ (m[6], "Options");
        EXPECT_EQ (m[7], "722");
        EXPECT_NE (std::stoul (m[8]), 0u);
        EXPECT_EQ (m[9], "level " + std::to_string (cases[i].level) + " message");
    }
}

TEST_F (LogTest, ThreadIdIsTheKernelThreadOfTheCaller)
{
    setLogEncryptionDisabled (true);
    open();
    log (3, "Here", 1, "main\n");
    // Joined at once, so the worker's line is in the file before it is read and comes second.
    std::thread ([] { log (3, "Here", 2, "worker\n"); }).join();

    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), 2u);
    std::smatch a, b;
    ASSERT_TRUE (std::regex_match (lines[0], a, lineHead));
    ASSERT_TRUE (std::regex_match (lines[1], b, lineHead));
    EXPECT_NE (a[8], b[8]);
    // Holds because the test body itself runs on the main thread.
    EXPECT_EQ (std::stoul (a[8]), (unsigned long) ::getpid());  // the main thread's id is the process id
}

TEST_F (LogTest, DebugLinesAreEncryptedAndDecryptBack)
{
    open();
    log (4, "Web", 10, "abc\n");
    // Here "token" has no "=" or ":" after it, so the log does not shorten the value and the whole
    // text must come back.
    log (4, "Web", 11, "token %s for %d\n", "secret-value", 42);

    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), 2u);
    for (const auto& line : lines)
    {
        // Only the message is wrapped; the head stays readable in front of it.
        EXPECT_NE (line.find ("] ENC("), std::string::npos) << line;
        EXPECT_EQ (line.back(), ')');
        EXPECT_EQ (line.find ("secret"), std::string::npos);
    }
    // The head is the same before and after decrypting, so the offset of "ENC(" in the encrypted
    // line is also where the clear message begins.
    EXPECT_EQ (LogDecrypt::decryptLine (lines[0]).substr (lines[0].find ("ENC(")), "abc\n");
    EXPECT_EQ (LogDecrypt::decryptLine (lines[1]).substr (lines[1].find ("ENC(")), "token secret-value for 42\n");
}

TEST_F (LogTest, DebugLinesArePlainWhenEncryptionIsOffOrTheMessageIsOnlyALineEnd)
{
    open();
    log (4, "Web", 1, "\n");
    // Switched while the log is open, so the setting has to act on the next line without
    // reopening.
    setLogEncryptionDisabled (true);
    log (4, "Web", 2, "abc\n");

    juce::StringArray all;
    logFile.readLines (all);
    EXPECT_TRUE (all.joinIntoString ("\n").contains ("[Web 1]"));
    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_TRUE (juce::String (lines[0]).endsWith ("] "));
    EXPECT_TRUE (juce::String (lines[1]).endsWith ("] abc"));
}

TEST_F (LogTest, EveryMessageEndsItsOwnLine)
{
    setLogEncryptionDisabled (true);
    open();
    // Without an added line end the next head would land in the middle of this line, and
    // messageLines(), which looks at the start of lines, would count fewer than three.
    log (3, "X", 1, "no line end");
    logText (3, "X", 2, "no line end either");
    log (3, "X", 3, "with line end\n");

    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_TRUE (juce::String (lines[0]).endsWith ("] no line end"));
    EXPECT_TRUE (juce::String (lines[1]).endsWith ("] no line end either"));
    EXPECT_TRUE (juce::String (lines[2]).endsWith ("] with line end"));
}

TEST_F (LogTest, FileLevelFiltersLines)
{
    setLogEncryptionDisabled (true);
    open();
    // A line is written when its level is not above the file level: at 3 the debug line is dropped
    // and the info line kept.
    setLogFileLevel (3);
    log (4, "X", 1, "debug\n");
    log (3, "X", 2, "info\n");
    // At 0 even an error, level 1, is above the limit.
    setLogFileLevel (0);
    log (1, "X", 3, "error\n");

    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_NE (lines[0].find ("info"), std::string::npos);
}

TEST_F (LogTest, LogTextWritesPreformattedTextWithoutFormatting)
{
    setLogEncryptionDisabled (true);
    open();
    // "% d" is a valid printf conversion, and "%s" is another, so formatting this text would read
    // arguments that were not passed.
    logText (2, "X", 1, "100% done %s\n");
    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_TRUE (juce::String (lines[0]).endsWith ("] 100% done %s"));
    EXPECT_TRUE (juce::String (lines[0]).startsWith ("**["));
}

TEST_F (LogTest, OverlongFormatIsDroppedAndOverlongMessageIsCut)
{
    setLogEncryptionDisabled (true);
    open();
    const std::string longFormat (32719, 'f');
    log (1, "X", 1, "%s", longFormat.c_str());  // a long argument is cut, not dropped
    log (1, "X", 2, longFormat.c_str());         // a long format is dropped

    const auto lines = messageLines();
    // A dropped message leaves no trace, not even a head without text.
    ASSERT_EQ (lines.size(), 1u);
    // A plain search is used instead of lineHead, because std::regex can overflow the stack on a
    // line this long.
    EXPECT_NE (lines[0].find ("[X 1]"), std::string::npos);
    EXPECT_LT (lines[0].size(), 32768u + 64u);
}

TEST_F (LogTest, BannerFollowsTheOpeningLine)
{
    open ("Linkora version 6.6.21.118\nBuilt x :: y\nRunning on Linux 6\n\n");
    const juce::String text = logFile.loadFileAsString();
    // The opening line is preceded by two line ends, which set it apart from an earlier run's
    // lines in the same file.
    EXPECT_TRUE (text.startsWith ("\n\nLog file opened at "));
    EXPECT_TRUE (text.contains ("\nLinkora version 6.6.21.118\nBuilt x :: y\nRunning on Linux 6\n\n"));
}

TEST_F (LogTest, AnythingButARegularFileInTheLogsPlaceIsLeftAloneTheLogStaysClosedAndTheErrorOutputSaysSoOnce)
{
    auto odds = oddFiles();
    // A link is followed for the log, so one that leads to a device has to be refused for what it
    // leads to.
    odds.push_back (linkToDevice());
    for (const auto& odd : odds)
    {
        SCOPED_TRACE (odd.name);
        placeOddFile (logFile, odd);
        // Capturing starts before initLog and lasts for the round, so the output of both attempts
        // is counted together.
        const ErrorOutputCapture errorOutput;
        initLog (logFile.getFullPathName().toStdString(), "Linkora version 2.0\n");
        // The settings open the log again when they are applied: the error output hears it once.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            // Starts as true, so the check below also fails if openLog never gave its result.
            // Opening some kinds of file can block for good, a FIFO without a reader for one,
            // hence the time limit.
            bool opened = true;
            ASSERT_TRUE (finishesInTime ([&] { opened = openLog(); }, logFile)) << "opening the log blocked";
            EXPECT_FALSE (opened);
            EXPECT_FALSE (isLogOpen());
        }
        EXPECT_TRUE (oddFileIsInPlace (logFile, odd));
        const auto said = errorOutput.lines();
        // One line for two attempts: the second refusal must stay silent.
        EXPECT_EQ (countLines (said, "no log is kept: " + logFile.getFullPathName().toStdString()), 1) << ::testing::PrintToString (said);
        EXPECT_EQ (countLines (said, std::string ("(") + odd.logged + ")"), 1) << ::testing::PrintToString (said);
        closeLog();
        // Frees the path for the next odd file.
        ASSERT_TRUE (logFile.deleteRecursively (false));
    }
}

TEST_F (LogTest, ALinkToARegularFileIsFollowedForTheLogAsForEveryOtherFile)
{
    const juce::File elsewhere = logFile.getSiblingFile ("elsewhere").getChildFile ("kept.log");
    // create() also makes the missing parent folder. The file must exist before the log is opened,
    // so that the link leads to a regular file.
    ASSERT_TRUE (elsewhere.create().wasOk());
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), logFile.getFullPathName().toRawUTF8()), 0);
    setLogEncryptionDisabled (true);
    open();
    log (LogInfo, "X", 1, "through the link\n");

    EXPECT_TRUE (logFile.isSymbolicLink()) << "the link was replaced";
    EXPECT_TRUE (elsewhere.loadFileAsString().contains ("] through the link\n"));
}

// Every line is in the file the moment it is logged; only an error line waits for the disk.
// The window's thread logs a debug line for every mouse press, and must not wait.
TEST_F (LogTest, OnlyErrorLinesAreSyncedToDiskAndEveryLineIsInTheFileAtOnce)
{
    struct Case
    {
        int level;
        long long syncs;
    };
    const Case cases[] = { { LogDebug, 0 }, { LogInfo, 0 }, { LogWarning, 0 }, { LogError, 1 } };

    setLogEncryptionDisabled (true);
    open();
    // Runs on through all the levels, since the file is not emptied between them, and ends at 40.
    size_t written = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        // The counter is read as a difference, because it may already hold syncs from earlier
        // lines or tests.
        const long long before = getLogDiskSyncCount();
        for (int press = 0; press < 10; ++press)
        {
            log (c.level, "Press", press, "level %d press %d\n", c.level, press);
            // Reads the file anew after each message, so a line still held in a buffer of the log
            // would be missed here.
            ASSERT_EQ (messageLines().size(), ++written) << "the line is not in the file yet";
        }
        // Ten error lines give exactly ten syncs, ten lines of another level none.
        EXPECT_EQ (getLogDiskSyncCount() - before, 10 * c.syncs);
    }
}

// The refusal strikes once the line is in the log's buffer, as a full disk's does: what the
// file did not take must never come out later, in front of the next line.
TEST_F (LogTest, ALineTheFileRefusedNeverComesOutWithTheNextOne)
{
    setLogEncryptionDisabled (true);
    open();
    log (LogInfo, "X", 1, "kept before\n");
    // One write is made to fail with "no space left", so the message after the lost one can be
    // written again.
    Platform::failFileWrites (logFile, ENOSPC, 1);
    log (LogInfo, "X", 2, "lost in the buffer\n");
    log (LogInfo, "X", 3, "kept after\n");

    const juce::String text = logFile.loadFileAsString();
    EXPECT_FALSE (text.contains ("lost in the buffer")) << text;
    const auto lines = messageLines();
    // Three and not two: the notice of the lost line has a head of its own and stands before the
    // message that followed.
    ASSERT_EQ (lines.size(), 3u) << text;
    EXPECT_TRUE (juce::String (lines[0]).endsWith ("] kept before"));
    EXPECT_TRUE (juce::String (lines[1]).endsWith ("] 1 line of the log before this one could not be written (no space left (ENOSPC))"));
    EXPECT_TRUE (juce::String (lines[2]).endsWith ("] kept after"));
}

TEST_F (LogTest, OpenLogIsNotInheritedByStartedPrograms)
{
    open();
    // Find the descriptor of the log among this process's open files.
    const std::string path = logFile.getFullPathName().toStdString();
    int found = 0;
    // Walks the possible descriptors, as the log does not give out its own. For one that is not
    // open, readlink fails and the loop goes on.
    for (int fd = 0; fd < 1024; ++fd)
    {
        // readlink writes no terminating zero, so the buffer starts zeroed and its last byte is
        // held back.
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string (fd);
        if (::readlink (link.c_str(), target, sizeof (target) - 1) <= 0 || path != target)
            continue;
        ++found;
        // With this flag the kernel closes the descriptor on exec, so a started program does not
        // hold the log open.
        EXPECT_NE (::fcntl (fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    // Without this count the test would pass even if the loop had met no descriptor of the log.
    EXPECT_EQ (found, 1);
}

TEST_F (LogTest, ConcurrentWritersNeverInterleaveLines)
{
    setLogEncryptionDisabled (true);
    open();
    constexpr int threads = 6, perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([t] {
            // The thread's number doubles as the source line, and being 0 to 5 it fits the single
            // digit in the pattern below.
            for (int i = 0; i < perThread; ++i)
                log (3, "Worker", t, "thread %d line %d end\n", t, i);
        });
    for (auto& w : workers)
        w.join();

    const auto lines = messageLines();
    // Six threads with 200 lines each make 1200, so a lost or merged line shows in the count and a
    // mixed one in the pattern, which is tied to both ends of the line.
    ASSERT_EQ (lines.size(), (size_t) (threads * perThread));
    for (const auto& line : lines)
        EXPECT_TRUE (std::regex_match (line, std::regex (R"(^\*\[.*\]\[Worker \d\]\[\d+\] thread \d line \d+ end$)"))) << line;
}

//==============================================================================
struct RotationCase
{
    // Bytes already in the log file when it is opened.
    long long size;
    bool rotated;
};

class LogRotationTest : public LogTest, public ::testing::WithParamInterface<RotationCase>
{
};

TEST_P (LogRotationTest, RotatesOnlyAboveHalfAMebibyte)
{
    const auto param = GetParam();
    const juce::File oldLog = logFile.getSiblingFile ("linkora.old.log");
    // Known contents in the old log show afterwards whether it was replaced or left alone.
    oldLog.replaceWithText ("previous old log");
    {
        // The inner scope closes the stream, so the file has its full size before open() looks at
        // it.
        juce::FileOutputStream out (logFile);
        out.writeRepeatedByte ('x', (size_t) param.size);
    }
    open();
    closeLog();

    if (param.rotated)
    {
        // The old log has exactly the size of the former log, so that was moved whole and took the
        // place of the previous one. The new log holds little more than its opening line.
        EXPECT_EQ (oldLog.getSize(), param.size);
        EXPECT_LT (logFile.getSize(), 1000);
    }
    else
    {
        EXPECT_EQ (oldLog.loadFileAsString(), "previous old log");
        // Nothing was cut away: the opening line was added after what was there.
        EXPECT_GT (logFile.getSize(), param.size);
    }
}

// 524288 is 512 x 1024, exactly half a mebibyte, and is still kept; one byte more rotates.
INSTANTIATE_TEST_SUITE_P (Sizes, LogRotationTest,
                          ::testing::Values (RotationCase { 524288, false }, RotationCase { 524289, true },
                                             RotationCase { 10, false }));

TEST (LogPaths, OldLogNameReplacesTheLastExtension)
{
    EXPECT_EQ (makeOldLogPath ("/data/linkora.log"), "/data/linkora.old.log");
    // The dot belongs to the folder, so the file has no extension and ".old.log" is added to the
    // whole name.
    EXPECT_EQ (makeOldLogPath ("/data.d/linkora"), "/data.d/linkora.old.log");
    EXPECT_EQ (makeOldLogPath ("linkora"), "linkora.old.log");
}

//==============================================================================
struct OldVersionCase
{
    // The full line as it stands in the file, so that a missing number or banner can be tried too.
    const char* versionLine;
    bool deleted;
};

class OldLogVersionTest : public LogTest, public ::testing::WithParamInterface<OldVersionCase>
{
};

TEST_P (OldLogVersionTest, LogsOfOldVersionsAreDeletedWhenOpened)
{
    // Written by hand in the shape an opened log has, with two line ends in front of the text.
    logFile.replaceWithText (juce::String ("\n\n") + GetParam().versionLine + "\nsome line\n");
    // Only names the file. The log is not opened, so the version check meets the contents just
    // written.
    initLog (logFile.getFullPathName().toStdString(), {});
    checkOldLogVersion();
    EXPECT_EQ (! logFile.existsAsFile(), GetParam().deleted);
}

// The border lies between 4.1.1 and 4.1.2. A version of two parts (3.9) or with a word after it
// (2.0.5 beta) is still compared, while a line without a number, or without the banner, leaves the
// log in place.
INSTANTIATE_TEST_SUITE_P (Versions, OldLogVersionTest,
                          ::testing::Values (OldVersionCase { "Linkora version 4.1.1", true },
                                             OldVersionCase { "Linkora version 2.0.5 beta", true },
                                             OldVersionCase { "Linkora version 3.9", true },
                                             OldVersionCase { "Linkora version 4.1.2", false },
                                             OldVersionCase { "Linkora version 6.6.21.118", false },
                                             OldVersionCase { "Linkora version ", false },
                                             OldVersionCase { "no banner here", false }));
} // namespace Linkora::Test
