/*
 * Checks the readers that take bytes only from a regular file and hold no more of them than a
 * bound allows. The whole-file reader refuses a longer file, while the start and end readers
 * return a part and mark it as cut. The tests go from things that are not regular files, through a
 * ten-byte file read at and around its length, to a file that reports no size and one of two
 * gigabytes. Where several readers are compared, a table of function pointers runs them through
 * the same checks.
 */
#include "OddFiles.h"
#include "TestSupport.h"
#include "platform/RegularFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Linkora::Test
{
using Platform::RegularFileRead;

class RegularFilesTest : public DataHomeTest
{
protected:
    juce::File path() const { return dataHome.getRoot().getChildFile ("linkora.dat"); }
};

TEST_F (RegularFilesTest, AnythingButARegularFileIsRefusedAtOnceAndLeftInPlace)
{
    for (const auto& odd : oddFiles())
    {
        SCOPED_TRACE (odd.name);
        placeOddFile (path(), odd);
        RegularFileRead read;
        // Runs under a time limit because merely opening some kinds of file can wait without end,
        // as a named pipe with no writer does.
        ASSERT_TRUE (finishesInTime ([&] { read = Platform::readRegularFile (path(), 1024); }, path())) << "the read blocked";
        EXPECT_EQ (read.outcome, RegularFileRead::Outcome::notRegular);
        EXPECT_TRUE (read.isRefusal());
        EXPECT_EQ (read.reason, odd.logged);
        EXPECT_EQ (read.bytes.getSize(), 0u);
        // The description on its own must give the same text as the refused read, so both report a
        // file in the same words.
        EXPECT_EQ (Platform::describeNonRegularFile (path()), odd.logged);
        EXPECT_TRUE (oddFileIsInPlace (path(), odd));
        // Clears the path for the next kind. The false keeps the deletion from following symbolic
        // links into what they name.
        ASSERT_TRUE (path().deleteRecursively (false));
    }
}

TEST_F (RegularFilesTest, ARegularFileIsReadWholeUpToItsBound)
{
    ASSERT_TRUE (path().replaceWithText ("0123456789"));
    EXPECT_TRUE (Platform::describeNonRegularFile (path()).isEmpty());

    struct Case
    {
        size_t bound;
        RegularFileRead::Outcome expected;
    };
    // The bound is inclusive: ten bytes fit a bound of 10 and are refused at 9. A refused read
    // returns no bytes at all, and cut stays false because nothing was shortened.
    for (const auto& c : { Case { 10, RegularFileRead::Outcome::read }, Case { 9, RegularFileRead::Outcome::tooLarge } })
    {
        SCOPED_TRACE (c.bound);
        const auto read = Platform::readRegularFile (path(), c.bound);
        EXPECT_EQ (read.outcome, c.expected);
        EXPECT_EQ (read.bytes.toString(), c.expected == RegularFileRead::Outcome::read ? "0123456789" : "");
        EXPECT_FALSE (read.cut);
    }

    // A missing file is no refusal: the reader's default is what the user expects.
    const auto missing = Platform::readRegularFile (path().getSiblingFile ("absent"), 10);
    // Kept apart from a refusal, so a caller can tell a file that was never written from one it
    // must not read.
    EXPECT_EQ (missing.outcome, RegularFileRead::Outcome::missing);
    EXPECT_FALSE (missing.isRefusal());
    EXPECT_TRUE (Platform::describeNonRegularFile (path().getSiblingFile ("absent")).isEmpty());
}

using Reader = RegularFileRead (*) (const juce::File&, size_t);

// One call of a reader and what it should return. The three readers share a signature, so they can
// stand in one table.
struct PartCase
{
    const char* reader;
    Reader read;
    size_t bound;
    const char* bytes;   // null: refused as too large
    bool cut;
};

TEST_F (RegularFilesTest, APartReaderTakesTheStartOrTheEndOfALongerFile)
{
    ASSERT_TRUE (path().replaceWithText ("0123456789"));
    // With ten bytes and a bound of 4, the start is "0123" and the end "6789", both cut. A bound
    // of 0 still counts as read, with no bytes, and is cut because all ten were left out.
    const PartCase cases[] = {
        { "start", Platform::readRegularFileStart, 10, "0123456789", false },
        { "start", Platform::readRegularFileStart, 4, "0123", true },
        { "end", Platform::readRegularFileEnd, 10, "0123456789", false },
        { "end", Platform::readRegularFileEnd, 4, "6789", true },
        { "end", Platform::readRegularFileEnd, 0, "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.reader) + " " + juce::String (c.bound));
        const auto read = c.read (path(), c.bound);
        EXPECT_EQ (read.outcome, RegularFileRead::Outcome::read);
        EXPECT_EQ (read.bytes.toString(), c.bytes);
        EXPECT_EQ (read.cut, c.cut);
    }
}

// A /proc file says it holds nothing and has more: only the bound kept as the bytes arrive
// stops the read there.
TEST_F (RegularFilesTest, TheBoundHoldsForAFileThatSaysItIsEmpty)
{
    const juce::File status ("/proc/self/status");
    struct stat info {};
    ASSERT_EQ (::stat (status.getFullPathName().toRawUTF8(), &info), 0);
    // The case rests on this: with a true size the file could be refused from its size alone.
    ASSERT_EQ (info.st_size, 0) << "no /proc file that says it is empty";
    const auto whole = Platform::readRegularFile (status, 1 << 20);
    ASSERT_TRUE (whole.wasRead());
    // The file must be longer than the bound of 64 used below, or nothing would be cut or refused.
    ASSERT_GT (whole.bytes.getSize(), 64u);
    // Has to outlive the table, which keeps a pointer into this text.
    const juce::String start = whole.bytes.toString().substring (0, 64);

    // The end reader is expected to return the first 64 bytes too: with a reported size of 0 there
    // is no later place to start from.
    const PartCase cases[] = {
        { "whole", Platform::readRegularFile, 64, nullptr, false },
        { "start", Platform::readRegularFileStart, 64, start.toRawUTF8(), true },
        { "end", Platform::readRegularFileEnd, 64, start.toRawUTF8(), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reader);
        const auto read = c.read (status, c.bound);
        EXPECT_EQ (read.outcome, c.bytes != nullptr ? RegularFileRead::Outcome::read : RegularFileRead::Outcome::tooLarge);
        EXPECT_EQ (read.bytes.toString(), c.bytes != nullptr ? juce::String (c.bytes) : juce::String());
        EXPECT_EQ (read.cut, c.cut);
    }
}

// Far larger than any bound, and sparse, so that it costs no disk: refused before a byte is
// read, or read only as far as the bound, never held whole.
TEST_F (RegularFilesTest, AFileFarLargerThanItsBoundIsNeverHeldWhole)
{
    // Widened before the shift, since 2 << 30 is 2147483648, one more than a 32-bit int can hold.
    const juce::int64 size = juce::int64 (2) << 30;
    {
        juce::FileOutputStream out (path());
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.writeText ("first line\n", false, false, nullptr));
        out.flush();
    }
    // Lengthens the file without writing to it: the space after the first line becomes a hole that
    // reads as zeros.
    ASSERT_EQ (::truncate (path().getFullPathName().toRawUTF8(), (off_t) size), 0);
    {
        // JUCE opens an existing file for writing at its end, so this line lands behind the hole
        // and is the last ten bytes of the file.
        juce::FileOutputStream out (path());
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.writeText ("last line\n", false, false, nullptr));
    }

    // The bounds of 11 and 10 are the exact lengths of the two lines, so a part that began or
    // ended one byte off would bring in a zero or lose a letter.
    const PartCase cases[] = {
        { "whole", Platform::readRegularFile, 1 << 20, nullptr, false },
        { "start", Platform::readRegularFileStart, 11, "first line\n", true },
        { "end", Platform::readRegularFileEnd, 10, "last line\n", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reader);
        const auto read = c.read (path(), c.bound);
        EXPECT_EQ (read.outcome, c.bytes != nullptr ? RegularFileRead::Outcome::read : RegularFileRead::Outcome::tooLarge);
        EXPECT_EQ (read.bytes.toString(), c.bytes != nullptr ? juce::String (c.bytes) : juce::String());
        EXPECT_EQ (read.cut, c.cut);
        if (c.bytes == nullptr)
        {
            // The reason names the bound, 1 << 20, and not the length of the file.
            EXPECT_EQ (read.reason, "longer than 1048576 bytes");
        }
    }
}
} // namespace Linkora::Test
