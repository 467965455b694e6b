/*
 * Checks what the program does when the system refuses a file write: the earlier file stays whole,
 * the log names the reason and a registered reporter hears of it once a run. Most tests arm a
 * fault with an error number and a count, and the writes or flushes that follow use that count up.
 * The first fixture starts a new run, registers a recording reporter and takes both back at the
 * end. The second mounts a tiny tmpfs and fills it, so that the refusal comes from the system
 * itself.
 */
#include "LogTestSupport.h"
#include "core/FileReplacement.h"
#include "core/StateStore.h"
#include "core/WriteFailureReporter.h"
#include "platform/FileWrites.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <vector>

namespace Linkora::Test
{
namespace
{
/** Stands in for the program's box: keeps what it was told. */
struct RecordingReporter : WriteFailureReporter
{
    struct Report
    {
        juce::File file;
        WriteFailureReason reason;
    };
    std::vector<Report> reports;

    void reportWriteFailure (const juce::File& file, WriteFailureReason reason) override { reports.push_back ({ file, reason }); }
};

/** A refused write: the system's error number, what the user is told and what the log says. */
struct RefusedWrite
{
    // Besides naming the trace, this ends the log lines that the tests write, so that a count for
    // one row cannot match a line of another.
    const char* name;
    int errorNumber;
    WriteFailureReason reason;
    // The tests look for this text inside the brackets of a log line, so rewording a reason in the
    // program means changing it here too.
    const char* logged;
};

// EACCES and EROFS give the user the same reason but have log texts of their own, so the rows also
// check that the log keeps the finer distinction.
const RefusedWrite refusedWrites[] = {
    { "no space", ENOSPC, WriteFailureReason::noSpace, "no space left (ENOSPC)" },
    { "no permission", EACCES, WriteFailureReason::noPermission, "no permission (EACCES)" },
    { "read-only file system", EROFS, WriteFailureReason::noPermission, "read-only file system (EROFS)" },
};

class WriteFailureReporterTest : public LogTest
{
protected:
    // The new run starts before the reporter is registered, because registering hands over a
    // failure that is still waiting, and one left by an earlier test must not be counted in this
    // one.
    void SetUp() override
    {
        LogTest::SetUp();
        open();
        startNewWriteFailureRun();
        setWriteFailureReporter (&reporter);
    }

    // The reporter is a member registered by its address, so it is taken off first, before the
    // fixture that holds it is destroyed.
    void TearDown() override
    {
        setWriteFailureReporter (nullptr);
        startNewWriteFailureRun();
        StateStore::deleteInstance();
        LogTest::TearDown();
    }

    juce::File storeFile() const { return dataHome.getDataFolder().getChildFile ("linkora.dat"); }

    /** The names in the data folder: a failed write must leave no temporary behind. */
    juce::StringArray folderNames() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (dataHome.getDataFolder(), false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // A directory is listed in no fixed order, so the names are sorted to let a listing from
        // before a save be compared with one from after it.
        names.sort (false);
        return names;
    }

    RecordingReporter reporter;
};
} // namespace

// Each row makes one accepted save, two refused ones and another accepted one with the same store.
// The records added before the refused saves stay in memory, which is why the last save can still
// write them.
TEST_F (WriteFailureReporterTest, ARefusedSaveKeepsTheEarlierFileIsLoggedEachTimeAndToldOnce)
{
    for (const auto& refused : refusedWrites)
    {
        SCOPED_TRACE (refused.name);
        startNewWriteFailureRun();
        reporter.reports.clear();
        auto* store = StateStore::getInstance();
        store->getRoot().createNewChildElement ("accepted")->setAttribute ("run", "first");
        ASSERT_TRUE (store->save());
        // The contents and the listing are taken after the accepted save and before the fault is
        // armed, as they are what the refused saves are measured against.
        const juce::String earlier = storeFile().loadFileAsString();
        const auto namesBefore = folderNames();

        // The count must equal the number of refused saves below. With 1 the second of them would
        // succeed, and with 3 the closing save would be refused too.
        Platform::failFileWrites (storeFile(), refused.errorNumber, 2);
        store->getRoot().createNewChildElement ("accepted")->setAttribute ("run", "second");
        EXPECT_FALSE (store->save());
        store->getRoot().createNewChildElement ("accepted")->setAttribute ("run", "third");
        EXPECT_FALSE (store->save());

        EXPECT_EQ (storeFile().loadFileAsString(), earlier) << "a refused save cut or replaced the earlier file";
        EXPECT_EQ (folderNames(), namesBefore) << "a refused save left its temporary";
        // The log has a line for each refusal, while the reporter has one entry for both. The rows
        // share a log, but their bracketed reasons differ, so the count is 2 in each row and does
        // not grow to 4.
        EXPECT_EQ (countLines (messageLines(), (storeFile().getFullPathName() + " could not be written (" + refused.logged + ")").toStdString()), 2)
            << "each refused write has its log line, with its reason";
        ASSERT_EQ (reporter.reports.size(), 1u) << "the user is told once a run";
        EXPECT_EQ (reporter.reports[0].file, storeFile());
        EXPECT_EQ (reporter.reports[0].reason, refused.reason);

        // Room again: the records saved since go in whole, and the user is not told again.
        ASSERT_TRUE (store->save());
        EXPECT_TRUE (storeFile().loadFileAsString().contains ("third"));
        EXPECT_EQ (reporter.reports.size(), 1u);
        // Both the instance and its file go, so that records of this row reach the next one
        // neither through memory nor through the disk.
        StateStore::deleteInstance();
        ASSERT_TRUE (storeFile().deleteFile());
    }
}

// A lost line cannot report itself, so the first line that the file takes again brings the number
// of lost ones with it.
TEST_F (WriteFailureReporterTest, LinesTheLogFileRefusesAreCountedInItLaterAndToldOnceWithTheOtherRecords)
{
    for (const auto& refused : refusedWrites)
    {
        SCOPED_TRACE (refused.name);
        startNewWriteFailureRun();
        reporter.reports.clear();
        log (LogError, "Test", __LINE__, "kept before the fault %s\n", refused.name);

        // Two faults for the two "lost" lines; the third call is the first to get through, and the
        // notice before it must therefore say 2.
        Platform::failFileWrites (logFile, refused.errorNumber, 2);
        log (LogError, "Test", __LINE__, "lost first %s\n", refused.name);
        log (LogError, "Test", __LINE__, "lost second %s\n", refused.name);
        log (LogError, "Test", __LINE__, "kept after the fault %s\n", refused.name);
        // The state store failing in the same run is not told a second time.
        Platform::failFileWrites (storeFile(), refused.errorNumber, 1);
        // The save really fails, yet the reporter has already heard of the log in this run, so no
        // second entry may appear.
        EXPECT_FALSE (StateStore::getInstance()->save());

        const auto lines = messageLines();
        EXPECT_EQ (countLines (lines, std::string ("kept before the fault ") + refused.name), 1) << "a line written before went";
        EXPECT_EQ (countLines (lines, std::string ("lost first ") + refused.name), 0);
        EXPECT_EQ (countLines (lines, std::string ("lost second ") + refused.name), 0);
        EXPECT_EQ (countLines (lines, std::string ("2 lines of the log before this one could not be written (") + refused.logged + ")"), 1);
        EXPECT_EQ (countLines (lines, std::string ("kept after the fault ") + refused.name), 1);
        ASSERT_EQ (reporter.reports.size(), 1u) << "the log and the store failing in one run are told once";
        // The log failed first, so the single report names it and not the store file.
        EXPECT_EQ (reporter.reports[0].file, logFile);
        EXPECT_EQ (reporter.reports[0].reason, refused.reason);
        StateStore::deleteInstance();
    }
}

// No new run is started between the rows. The messages on the error output follow the change from
// writing to losing and back, so each row gets its own pair even within one run.
TEST_F (WriteFailureReporterTest, TheErrorOutputHearsOnceWhenTheLogBeginsToLoseLinesAndOnceWhenItTakesThemAgain)
{
    const std::string path = logFile.getFullPathName().toStdString();
    for (const auto& refused : refusedWrites)
    {
        SCOPED_TRACE (refused.name);
        // Made before the fault is armed so that it catches the first message, and made anew for
        // each row so that the counts of 1 and 2 hold for that row alone.
        const ErrorOutputCapture errorOutput;
        Platform::failFileWrites (logFile, refused.errorNumber, 5);
        for (int i = 0; i < 5; ++i)
            log (LogError, "Test", __LINE__, "lost %d %s\n", i, refused.name);
        const auto whileLost = errorOutput.lines();
        EXPECT_EQ (whileLost.size(), 1u) << ::testing::PrintToString (whileLost);
        EXPECT_EQ (countLines (whileLost, "the log " + path + " could not be written (" + refused.logged + ")"), 1);

        // The first accepted line brings the message with the number of lost ones, here 5. The
        // second must add nothing, so the total stays at 2.
        log (LogError, "Test", __LINE__, "kept after the fault %s\n", refused.name);
        log (LogError, "Test", __LINE__, "kept again %s\n", refused.name);
        const auto after = errorOutput.lines();
        EXPECT_EQ (after.size(), 2u) << ::testing::PrintToString (after);
        EXPECT_EQ (countLines (after, "the log " + path + " is written again; 5 lines of it could not be written"), 1);
    }
}

TEST_F (WriteFailureReporterTest, AFailureBeforeTheReporterIsRegisteredIsToldWhenItIs)
{
    // SetUp has registered the reporter already, so it is taken off again to let the failures
    // happen with nobody to tell.
    setWriteFailureReporter (nullptr);
    Platform::failFileWrites (storeFile(), ENOSPC, 2);
    EXPECT_FALSE (replaceFileContents (storeFile(), juce::String ("<linkora/>")));
    EXPECT_FALSE (replaceFileContents (storeFile(), juce::String ("<linkora/>")));
    EXPECT_TRUE (reporter.reports.empty());

    setWriteFailureReporter (&reporter);
    ASSERT_EQ (reporter.reports.size(), 1u) << "the run's first failure, kept until someone can tell it";
    EXPECT_EQ (reporter.reports[0].reason, WriteFailureReason::noSpace);
    // Registering a second time would show a kept failure that had not been dropped once it was
    // handed over.
    setWriteFailureReporter (nullptr);
    setWriteFailureReporter (&reporter);
    EXPECT_EQ (reporter.reports.size(), 1u) << "handed over once only";
}

TEST_F (WriteFailureReporterTest, ASaveWhoseFlushToTheDiskFailsKeepsTheEarlierFile)
{
    // The bytes are all written; only the flush of the new file fails.
    for (const auto& refused : refusedWrites)
    {
        SCOPED_TRACE (refused.name);
        startNewWriteFailureRun();
        reporter.reports.clear();
        ASSERT_TRUE (replaceFileContents (storeFile(), juce::String ("<linkora><earlier/></linkora>")));
        const auto namesBefore = folderNames();

        // The fault hits the flush of files in the folder, not the sync of the folder itself,
        // which is the other kind and is tested below.
        Platform::failSyncs (dataHome.getDataFolder(), Platform::SyncOf::filesIn, refused.errorNumber, 1);
        EXPECT_FALSE (replaceFileContents (storeFile(), juce::String ("<linkora><later/></linkora>")));
        // The flush has to come before the rename: in the other order the earlier contents would
        // already be gone when the failure is noticed.
        EXPECT_EQ (storeFile().loadFileAsString(), "<linkora><earlier/></linkora>") << "a file not on the disk took the earlier one's place";
        EXPECT_EQ (folderNames(), namesBefore) << "a failed save left its temporary";
        EXPECT_EQ (countLines (messageLines(), (storeFile().getFullPathName() + " could not be written (" + refused.logged + ")").toStdString()), 1);
        ASSERT_EQ (reporter.reports.size(), 1u);
        EXPECT_EQ (reporter.reports[0].reason, refused.reason);
        ASSERT_TRUE (storeFile().deleteFile());
    }
}

TEST_F (WriteFailureReporterTest, TheFolderIsSyncedAfterTheRenameAndAFailedSyncIsLoggedWithoutFailingTheSave)
{
    // The same text is looked for twice, first expecting 0 lines and then 1, to show at which
    // point the folder is synced.
    const juce::String synced = storeFile().getFullPathName() + " replaced, but its folder could not be synced (no space left (ENOSPC))";
    Platform::failSyncs (dataHome.getDataFolder(), Platform::SyncOf::folderItself, ENOSPC, 1);

    // A write that fails renames nothing, so it has no folder to sync: the fault stays armed.
    Platform::failFileWrites (storeFile(), EACCES, 1);
    EXPECT_FALSE (replaceFileContents (storeFile(), juce::String ("<linkora><refused/></linkora>")));
    EXPECT_EQ (countLines (messageLines(), synced.toStdString()), 0) << "the folder was synced without a rename";

    // The save counts as done although the folder sync fails, since the new contents already stand
    // under the final name. The failure is left to the log.
    EXPECT_TRUE (replaceFileContents (storeFile(), juce::String ("<linkora><later/></linkora>")));
    EXPECT_EQ (storeFile().loadFileAsString(), "<linkora><later/></linkora>");
    EXPECT_EQ (countLines (messageLines(), synced.toStdString()), 1) << "the folder was not synced after the rename";
}

// The injected faults above stand in for the system's answers; these are the system's own: a
// real file system with no room left. Mounting needs root (or the capability); elsewhere the
// cases are skipped and the injected ones still cover the program's side.
class RealFullFileSystemTest : public WriteFailureReporterTest
{
protected:
    void SetUp() override
    {
        WriteFailureReporterTest::SetUp();
        ASSERT_TRUE (mountPoint.createDirectory());
        // 64 KiB hold only sixteen blocks of 4096 bytes, so fill() is done after a few writes.
        if (::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror (errno) << ")";
        // Set only after a successful mount: TearDown runs after a skip as well and must not try
        // to unmount what was never mounted.
        mounted = true;
    }

    void TearDown() override
    {
        // MNT_DETACH takes the mount away even while a file on it is open, as the log is at the
        // end of the last test.
        if (mounted)
            ::umount2 (mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
        WriteFailureReporterTest::TearDown();
    }

    /** Every block left goes to a filler, so that the next write finds no room. */
    void fill() const
    {
        juce::FileOutputStream filler (fillerFile());
        const juce::MemoryBlock block (4096, true);
        // The stream buffers what it is given, so each block is flushed to make the disk's refusal
        // show in the status, which ends the loop on the next round.
        while (filler.write (block.getData(), block.getSize()) && filler.getStatus().wasOk())
            filler.flush();
    }

    juce::File fillerFile() const { return mountPoint.getChildFile ("filler"); }

    // Built from the base fixture's data folder, which exists before the members of this class are
    // initialised.
    const juce::File mountPoint = dataHome.getDataFolder().getChildFile ("small-disk");
    bool mounted = false;
};

TEST_F (RealFullFileSystemTest, TheEarlierFileStaysWholeAndTheReasonIsNoSpace)
{
    const juce::File target = mountPoint.getChildFile ("linkora.dat");
    // 26 characters 200 times make 5200 bytes, more than one block of 4096, so the replacement
    // cannot fit into a single leftover block.
    const juce::String earlier = juce::String::repeatedString ("<accepted run=\"earlier\"/>\n", 200);
    ASSERT_TRUE (replaceFileContents (target, earlier));
    // The disk is filled only after the first replacement, which still needs room for itself.
    fill();

    EXPECT_FALSE (replaceFileContents (target, earlier + "<accepted run=\"later\"/>\n"));
    EXPECT_EQ (target.loadFileAsString(), earlier);
    ASSERT_EQ (reporter.reports.size(), 1u);
    EXPECT_EQ (reporter.reports[0].reason, WriteFailureReason::noSpace);
    EXPECT_EQ (countLines (messageLines(), (target.getFullPathName() + " could not be written (no space left (ENOSPC))").toStdString()), 1);
    int temporaries = 0;
    // The temporary's name begins with a dot; JUCE lists hidden files too unless told to ignore
    // them.
    for (const auto& entry : juce::RangedDirectoryIterator (mountPoint, false, ".linkora.dat.tmp-*", juce::File::findFiles))
        temporaries += entry.getFile().existsAsFile() ? 1 : 0;
    EXPECT_EQ (temporaries, 0);
}

// A full disk takes what fits of a long line before it refuses the rest: the line is cut short
// in the file, and the next one must still begin a line of its own.
TEST_F (RealFullFileSystemTest, ALogLineCutShortByTheFullDiskNeverRunsIntoTheNextOne)
{
    // The log was opened in the data folder by SetUp, so it is closed, pointed at the small disk
    // and opened again before that disk is filled.
    closeLog();
    logFile = mountPoint.getChildFile ("linkora.log");
    open();
    fill();
    // Three blocks of text are more than the unused end of the log's last block can hold, so a
    // full disk has to cut the line.
    const std::string longLine (3 * 4096, 'x');
    log (LogError, "Test", __LINE__, "cut short %s\n", longLine.c_str());
    ASSERT_TRUE (fillerFile().deleteFile());
    log (LogError, "Test", __LINE__, "kept after the fault\n");

    juce::StringArray all;
    logFile.readLines (all);
    ASSERT_TRUE (all.joinIntoString ("\n").contains ("cut short xxxx")) << "no part of the line went in: nothing was cut";
    const auto lines = messageLines();
    EXPECT_EQ (countLines (lines, "cut short xxxx"), 1);
    // "***[" is how a log line begins; directly after the x's it would mean that no line break was
    // put behind the cut.
    EXPECT_EQ (countLines (lines, "xxx***["), 0) << "the next line ran on after the cut one";
    // The leading "] " is the end of a line's prefix, so the notice has to be a message of its own
    // and not text inside the cut line. A line cut short counts as one lost.
    EXPECT_EQ (countLines (lines, "] 1 line of the log before this one could not be written (no space left (ENOSPC))"), 1);
    EXPECT_EQ (countLines (lines, "] kept after the fault"), 1);
}
} // namespace Linkora::Test
