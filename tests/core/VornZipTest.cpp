// The zip writer: archives it writes are checked by the system's unzip and by Python's
// zipfile (contents, CRCs, sizes, times, names), its header bytes are checked field by
// field, and every way it can fail (unreadable entry, refused write, fields too small)
// must answer false rather than pass a broken archive as written.
#include "TestSupport.h"
#include "core/DiagnosticsArchive.h"
#include "core/VornFileItem.h"
#include "core/VornMemoryItem.h"
#include "core/VornZip.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Linkora::Test
{
namespace
{
// Reads every entry back, checks CRCs (testzip), extracts each entry's bytes to
// "<folder>/<index>" and prints one line per entry. Our names are UTF-8 without the UTF-8
// flag, which zipfile decodes as code page 437: undo that to compare.
const char* const readBackScript = R"PY(
import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i, info in enumerate(z.infolist()):
    name = info.filename if info.flag_bits & 0x800 else info.filename.encode('cp437').decode('utf-8')
    with open(os.path.join(sys.argv[2], str(i)), 'wb') as f:
        f.write(z.read(info))
    fields = [name, info.CRC, info.file_size, info.compress_size, info.compress_type, info.header_offset,
              ' '.join(map(str, info.date_time))]
    sys.stdout.buffer.write(('\t'.join(map(str, fields)) + '\n').encode('utf-8'))
)PY";

// One entry as Python's zipfile sees it, so it can be compared with what the writer recorded in
// its items. The fields come from one tab-separated line of the script's output, the bytes from
// the file the script extracted for that entry.
struct ReadBack
{
    juce::String name;
    std::uint32_t crc = 0;
    std::uint32_t size = 0, compressedSize = 0, method = 0, headerOffset = 0;
    juce::String dateTime; // "Y M D h m s" as zipfile gives it
    juce::MemoryBlock bytes;
};

struct ProcessResult
{
    juce::uint32 exitCode = 0;
    juce::String output;
};

// Runs a command to its end and answers its exit code with stdout and stderr merged, so a failing
// assertion can print a Python traceback or unzip's complaint.
ProcessResult run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    // A command that cannot start is given a non-zero exit code, so callers need only their usual
    // exit-code check to notice it.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { 255, "cannot start " + command[0] };
    ProcessResult result;
    // The output is drained before waiting: a child that fills the pipe would otherwise block on
    // its write while this side waits for it to finish.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitCode = process.getExitCode();
    return result;
}

// The size is passed on, so zero bytes inside the text are kept.
juce::MemoryBlock bytesOf (const std::string& text) { return { text.data(), text.size() }; }

/** A block's bytes as a string: comparing two empty juce::MemoryBlocks hands memcmp null. */
std::string bytesIn (const juce::MemoryBlock& block)
{
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** An entry with a chosen time, so that the stored date can be predicted exactly. */
class TimedItem : public VornZipItem
{
public:
    TimedItem (const juce::String& itemName, const juce::MemoryBlock& bytes, juce::Time time)
        : VornZipItem (itemName), m_bytes (bytes), m_time (time)
    {
    }
    // The false means the stream reads m_bytes in place without copying, so the item must outlive
    // any stream it hands out.
    std::unique_ptr<juce::InputStream> createInputStream() override { return std::make_unique<juce::MemoryInputStream> (m_bytes, false); }
    juce::Time getModificationTime() const override { return m_time; }

private:
    juce::MemoryBlock m_bytes;
    juce::Time m_time;
};

/** A stream that gives `good` bytes and then fails: -1 from read, or 0 while not at its end. */
class FailingInputStream : public juce::InputStream
{
public:
    FailingInputStream (int good, int failure) : m_good (good), m_failure (failure) {}
    // -1 is how a JUCE stream says its length is unknown, so a reader cannot foresee the early
    // stop from the length.
    juce::int64 getTotalLength() override { return -1; }
    // Stays false even after the last good byte, which is what makes a read of 0 a failure here
    // and not a normal end.
    bool isExhausted() override { return false; }
    int read (void* dest, int wanted) override
    {
        // With good = 5000 and reads of 4096, the calls answer 4096, then 904, then the failure
        // value from then on.
        const int n = juce::jmin (wanted, m_good - (int) m_position);
        if (n <= 0)
            return m_failure;
        std::memset (dest, 'x', (size_t) n);
        m_position += n;
        return n;
    }
    juce::int64 getPosition() override { return m_position; }
    bool setPosition (juce::int64) override { return false; }

private:
    int m_good, m_failure;
    juce::int64 m_position = 0;
};

// An entry whose stream opens normally and breaks only while being read, unlike a missing file,
// which fails before any data is produced.
class FailingItem : public VornZipItem
{
public:
    FailingItem (int good, int failure) : VornZipItem ("broken.bin"), m_good (good), m_failure (failure) {}
    std::unique_ptr<juce::InputStream> createInputStream() override { return std::make_unique<FailingInputStream> (m_good, m_failure); }
    juce::Time getModificationTime() const override { return juce::Time::getCurrentTime(); }

private:
    int m_good, m_failure;
};

/** An output that takes `capacity` bytes and refuses every write that would pass them. */
class LimitedOutputStream : public juce::OutputStream
{
public:
    explicit LimitedOutputStream (size_t capacity) : m_capacity (capacity) {}
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) m_written.getDataSize(); }
    // A write is taken whole or not at all: with 39 of 41 bytes used, a write of 3 stores nothing
    // and answers false. Filling the capacity exactly is allowed.
    bool write (const void* data, size_t size) override
    {
        if (m_written.getDataSize() + size > m_capacity)
            return false;
        return m_written.write (data, size);
    }

private:
    size_t m_capacity;
    juce::MemoryOutputStream m_written;
};

// Zip fields are little-endian whatever the host. The value is widened to 32 bits so that fields
// of both widths can be compared in one table; the two bytes at the offset must lie inside the
// block.
std::uint32_t read16 (const juce::MemoryBlock& block, size_t at)
{
    return juce::ByteOrder::littleEndianShort (static_cast<const char*> (block.getData()) + at);
}

std::uint32_t read32 (const juce::MemoryBlock& block, size_t at)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + at);
}

// Answers a copy, so the slice stays valid without the source block. The range must lie within the
// block.
juce::MemoryBlock sliceOf (const juce::MemoryBlock& block, size_t at, size_t size)
{
    return { static_cast<const char*> (block.getData()) + at, size };
}

// Fixture for the archive tests: it writes archives into the scratch data home and has Python read
// them back, so the checks do not rely on the project's own idea of the format.
class VornZipTest : public DataHomeTest
{
protected:
    juce::File folder() const { return dataHome.getRoot(); }

    /** Writes `items` through a file stream, asserting success, and answers the file. */
    juce::File writeArchive (VornZipItems& items, const juce::String& fileName = "report.zip")
    {
        const juce::File archive = folder().getChildFile (fileName);
        {
            // The inner scope closes the stream, so everything is on disk before the caller opens
            // the archive. juce::FileOutputStream appends to a file that already exists, so a
            // second archive in one test needs another fileName.
            juce::FileOutputStream out (archive);
            EXPECT_TRUE (out.openedOk());
            EXPECT_TRUE (writeZip (items, out));
        }
        return archive;
    }

    // Runs the Python script on the archive and turns its output into entries in directory order.
    // Problems are recorded with EXPECT and ADD_FAILURE, which do not stop the test, so callers
    // check the number of entries before indexing.
    std::vector<ReadBack> readBack (const juce::File& archive)
    {
        const juce::File script = folder().getChildFile ("read_back.py");
        EXPECT_TRUE (script.replaceWithText (readBackScript));
        const juce::File extracted = folder().getChildFile ("extracted");
        // Files left by an earlier call have the same numbered names and could otherwise pass for
        // this archive's contents.
        extracted.deleteRecursively();
        EXPECT_TRUE (extracted.createDirectory());
        const ProcessResult result = run ({ "python3", script.getFullPathName(), archive.getFullPathName(), extracted.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0u) << result.output;

        std::vector<ReadBack> entries;
        // Trimming drops the newline after the last entry, which would otherwise count as a line.
        // An archive without entries prints nothing and gives an empty vector.
        for (const auto& line : juce::StringArray::fromLines (result.output.trimEnd()))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", "");
            // The script prints seven fields per entry. Anything else, such as a line of a
            // traceback merged in from stderr, is reported and skipped.
            if (fields.size() != 7)
            {
                ADD_FAILURE() << "unexpected line: " << line;
                continue;
            }
            ReadBack entry;
            entry.name = fields[0];
            // Parsed as 64 bits because a CRC can exceed the signed 32-bit range: 0xCBF43926 is
            // 3421780262.
            entry.crc = (std::uint32_t) fields[1].getLargeIntValue();
            entry.size = (std::uint32_t) fields[2].getLargeIntValue();
            entry.compressedSize = (std::uint32_t) fields[3].getLargeIntValue();
            entry.method = (std::uint32_t) fields[4].getLargeIntValue();
            entry.headerOffset = (std::uint32_t) fields[5].getLargeIntValue();
            entry.dateTime = fields[6];
            // The script names each extracted file by the entry's index, which equals the number
            // of entries collected so far as long as no line was skipped.
            EXPECT_TRUE (extracted.getChildFile (juce::String ((int) entries.size())).loadFileAsData (entry.bytes));
            entries.push_back (entry);
        }
        return entries;
    }
};

// The time as zipfile should report it. getMonth() counts from 0, hence the + 1, and seconds are
// rounded down to even because DOS times store them in steps of two: 59 becomes 58.
juce::String dateTimeText (juce::Time t)
{
    return juce::String (t.getYear()) + " " + juce::String (t.getMonth() + 1) + " " + juce::String (t.getDayOfMonth()) + " "
         + juce::String (t.getHours()) + " " + juce::String (t.getMinutes()) + " " + juce::String (t.getSeconds() / 2 * 2);
}
} // namespace

// Sends memory and file entries through the writer, then has two independent readers confirm them.
// The reader's values are also compared with the CRC, sizes and offset that writeZip leaves in
// each item.
TEST_F (VornZipTest, ArchivesReadBackWithTheirExactBytesInUnzipAndPython)
{
    std::string compressible;
    while (compressible.size() < 3 * 1024 * 1024 + 17) // many read chunks, and an uneven last one
        compressible += "2014-10-07 13:45:59 steps=10432 calories=2210 sleep=7h12m\n";
    std::string binary;
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (20141007);
    for (int i = 0; i < 70000; ++i)
        binary += (char) (i < 256 ? i : random.nextInt (256)); // every byte value, then noise

    struct Case
    {
        const char* name;
        std::string bytes;
        std::uint32_t knownCrc; // 0: only checked against the reader
    };
    const Case cases[] = {
        { "empty.txt", "", 0 },
        { "digits.txt", "123456789", 0xCBF43926 }, // the CRC-32 check value
        { "logs/device/activity.log", compressible, 0 },
        { "dump/memory.bin", binary, 0 },
        { "Protokolle/Grüße ŝ.txt", "non-ASCII name\n", 0 },
        { "a", "x", 0x8CDC1683 },
    };

    VornZipItems items;
    // Taken on both sides of the loop, because the clock may tick while the entries are made; a
    // stored time matching either moment is accepted below.
    const juce::Time before = juce::Time::getCurrentTime();
    for (const auto& c : cases)
        addMemoryItem (items, c.bytes.data(), c.bytes.size(), juce::String::fromUTF8 (c.name));
    const juce::Time after = juce::Time::getCurrentTime();

    // A file entry with an empty name takes the file's name and the file's time.
    const juce::File source = folder().getChildFile ("settings.xml");
    ASSERT_TRUE (source.replaceWithData ("<settings/>\n", 12));
    // The month counts from 0, so 9 is October, and the last argument makes this local time. The
    // odd second shows the rounding: the archive must give back 58.
    const juce::Time fileTime (2014, 9, 7, 13, 45, 59, 0, true);
    ASSERT_TRUE (source.setLastModificationTime (fileTime));
    // The bound of 12 is exactly the file's size, so this also shows that a file which just fits
    // is accepted.
    items.push_back (std::make_unique<VornFileItem> (source, juce::String(), 12));
    items.push_back (std::make_unique<VornFileItem> (source, "config/renamed.xml", 12));

    const juce::File archive = writeArchive (items);

    // unzip -t unpacks every entry in memory and checks its CRC without writing files.
    const ProcessResult unzip = run ({ "unzip", "-t", archive.getFullPathName() });
    EXPECT_EQ (unzip.exitCode, 0u) << unzip.output;
    EXPECT_TRUE (unzip.output.contains ("No errors detected")) << unzip.output;

    const auto entries = readBack (archive);
    ASSERT_EQ (entries.size(), items.size());
    // Entries come back in the order the items were added, so one index pairs the reader's view,
    // the item and, for the memory entries, the source case.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const ReadBack& entry = entries[i];
        const VornZipItem& item = *items[i];
        SCOPED_TRACE (item.name);
        EXPECT_EQ (entry.name, item.name);
        // Method 8 is deflate; it is expected even for the empty entry and for noise that hardly
        // shrinks.
        EXPECT_EQ (entry.method, 8u);
        EXPECT_EQ (entry.crc, item.crc32);
        EXPECT_EQ (entry.size, item.uncompressedSize);
        EXPECT_EQ (entry.compressedSize, item.compressedSize);
        EXPECT_EQ (entry.headerOffset, item.localHeaderOffset);
        EXPECT_EQ (entry.size, entry.bytes.getSize());
        // The memory cases come first in the list; the two file entries added after them take the
        // else branch.
        if (i < std::size (cases))
        {
            EXPECT_EQ (bytesIn (entry.bytes), cases[i].bytes);
            if (cases[i].knownCrc != 0)
            {
                EXPECT_EQ (entry.crc, cases[i].knownCrc);
            }
            // A memory entry is stamped when it is made, not when it is written.
            EXPECT_TRUE (entry.dateTime == dateTimeText (before) || entry.dateTime == dateTimeText (after)) << entry.dateTime;
        }
        else
        {
            EXPECT_EQ (entry.bytes, bytesOf ("<settings/>\n"));
            EXPECT_EQ (entry.dateTime, "2014 10 7 13 45 58");
        }
    }
    EXPECT_EQ (entries[std::size (cases)].name, "settings.xml");
    EXPECT_EQ (entries[std::size (cases) + 1].name, "config/renamed.xml");
    EXPECT_EQ (entries[0].crc, 0u);
    // Entry 2 is the log line repeated past 3 MiB, which deflate must bring below a hundredth of
    // its size. This catches data that is stored with hardly any compression.
    EXPECT_LT (entries[2].compressedSize, entries[2].size / 100);
}

TEST_F (VornZipTest, EntryTimesArePackedIntoDosWordsAndReadBackByZipfile)
{
    struct Case
    {
        int year, month, day, hours, minutes, seconds;
        std::uint16_t dosTime, dosDate;
        const char* readBack;
    };
    // The time word is hours * 2048 + minutes * 32 + seconds / 2, the date word (year - 1980) *
    // 512 + month * 32 + day. So 1 January 1980 gives 0 * 512 + 1 * 32 + 1 = 33. The years 1980
    // and 2107 are the ends of the range, as the year has 7 bits and 2107 - 1980 = 127.
    const Case cases[] = {
        { 2014, 10, 7, 13, 45, 59, 13 * 2048 + 45 * 32 + 29, 34 * 512 + 10 * 32 + 7, "2014 10 7 13 45 58" },
        { 1980, 1, 1, 0, 0, 0, 0, 33, "1980 1 1 0 0 0" },
        { 1999, 12, 31, 23, 59, 58, 23 * 2048 + 59 * 32 + 29, 19 * 512 + 12 * 32 + 31, "1999 12 31 23 59 58" },
        { 2024, 2, 29, 6, 7, 1, 6 * 2048 + 7 * 32 + 0, 44 * 512 + 2 * 32 + 29, "2024 2 29 6 7 0" },
        { 2107, 12, 31, 23, 59, 59, 23 * 2048 + 59 * 32 + 29, 127 * 512 + 12 * 32 + 31, "2107 12 31 23 59 58" },
    };
    VornZipItems items;
    for (const auto& c : cases)
    {
        const juce::Time local (c.year, c.month - 1, c.day, c.hours, c.minutes, c.seconds, 0, true);
        const DosDateTime packed = toDosDateTime (local);
        EXPECT_EQ (packed.time, c.dosTime) << c.readBack;
        EXPECT_EQ (packed.date, c.dosDate) << c.readBack;
        items.push_back (std::make_unique<TimedItem> (juce::String (c.year) + ".txt", bytesOf (c.readBack), local));
    }
    const auto entries = readBack (writeArchive (items));
    ASSERT_EQ (entries.size(), std::size (cases));
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (entries[i].dateTime, cases[i].readBack);
}

// Checks the raw bytes of a two-entry archive without a zip reader. It walks local headers,
// central directory and end record by computed positions, so a wrong length anywhere shows up as a
// mismatch further on.
TEST_F (VornZipTest, HeadersCarryTheFieldsAtTheirOffsetsRelativeToTheArchiveStart)
{
    VornZipItems items;
    addMemoryItem (items, "", 0, "empty");
    const std::string text = "hello hello hello hello";
    const juce::String nonAscii = juce::String::fromUTF8 ("ordner/ü€.txt");
    // The name has 13 characters but 16 UTF-8 bytes, as ü takes two and € three. A writer that put
    // the character count into the name-length field would be caught.
    ASSERT_EQ (nonAscii.length(), 13);
    const size_t nonAsciiBytes = 16;
    ASSERT_EQ (nonAscii.getNumBytesAsUTF8(), nonAsciiBytes);
    addMemoryItem (items, text.data(), text.size(), nonAscii);

    // Something before the archive in the same stream: offsets count from where it starts.
    juce::MemoryOutputStream out;
    const std::string prefix = "PREFIX--";
    out.write (prefix.data(), prefix.size());
    ASSERT_TRUE (writeZip (items, out));
    const juce::MemoryBlock all = out.getMemoryBlock();
    // Cutting off the 8 prefix bytes makes every position below relative to the archive's start,
    // as the stored offsets must be.
    const juce::MemoryBlock zip = sliceOf (all, prefix.size(), all.getSize() - prefix.size());

    // The empty entry: CRC 0, size 0, and an empty raw deflate stream (a final empty fixed block).
    const VornZipItem& empty = *items[0];
    EXPECT_EQ (empty.uncompressedSize, 0u);
    EXPECT_EQ (empty.crc32, 0u);
    EXPECT_EQ (empty.localHeaderOffset, 0u);
    EXPECT_EQ (empty.compressedSize, 2u);
    // The data follows the 30-byte fixed header and the 5 bytes of the name "empty".
    EXPECT_EQ (sliceOf (zip, 30 + 5, 2), juce::MemoryBlock ("\x03\x00", 2));

    const VornZipItem& second = *items[1];
    EXPECT_EQ (second.localHeaderOffset, 30u + 5 + 2);
    EXPECT_EQ (second.uncompressedSize, text.size());

    const DosDateTime stamp = toDosDateTime (items[0]->getModificationTime());
    // The central directory starts right after the second entry's data: 37 for the whole first
    // entry, then 30 bytes of header, 16 of name and the compressed bytes. The loop moves this on
    // from one central header to the next.
    size_t central = second.localHeaderOffset + 30 + nonAsciiBytes + second.compressedSize;
    for (const auto& item : items)
    {
        SCOPED_TRACE (item->name);
        const size_t nameBytes = item->name.getNumBytesAsUTF8();
        const size_t local = item->localHeaderOffset;
        // One value stored in both headers. The central copy sits two bytes further on, because
        // the central header has an extra "version made by" word after its signature.
        struct Field
        {
            size_t localAt, centralAt, width;
            std::uint32_t value;
        };
        const Field fields[] = {
            { 0, 0, 4, 0 },                       // signatures, checked below
            { 4, 6, 2, 20 },                      // version needed
            { 6, 8, 2, 0 },                       // flags
            { 8, 10, 2, 8 },                      // deflate
            { 10, 12, 2, stamp.time },
            { 12, 14, 2, stamp.date },
            { 14, 16, 4, item->crc32 },
            { 18, 20, 4, item->compressedSize },
            { 22, 24, 4, item->uncompressedSize },
            { 26, 28, 2, (std::uint32_t) nameBytes },
            { 28, 30, 2, 0 },                     // extra field
        };
        EXPECT_EQ (read32 (zip, local), 0x04034B50u);
        EXPECT_EQ (read32 (zip, central), 0x02014B50u);
        for (const auto& f : fields)
        {
            // Only the signature row has offset 0; the two signatures differ, so they are compared
            // above instead of through the table.
            if (f.localAt == 0)
                continue;
            const auto at = [&] (size_t base, size_t offset) { return f.width == 2 ? read16 (zip, base + offset) : read32 (zip, base + offset); };
            EXPECT_EQ (at (local, f.localAt), f.value) << "local offset " << f.localAt;
            EXPECT_EQ (at (central, f.centralAt), f.value) << "central offset " << f.centralAt;
        }
        EXPECT_EQ (read16 (zip, central + 4), 20u); // version made by
        // The entry comment's length, the starting disk and the internal attributes, none of which
        // the writer uses.
        for (size_t at : { 32u, 34u, 36u })
            EXPECT_EQ (read16 (zip, central + at), 0u) << at;
        EXPECT_EQ (read32 (zip, central + 38), 0u);
        // The central header must point back to the local one, counted from the archive's start: 0
        // for the first entry and 37 for the second.
        EXPECT_EQ (read32 (zip, central + 42), local);
        const juce::MemoryBlock name (item->name.toRawUTF8(), nameBytes);
        EXPECT_EQ (sliceOf (zip, local + 30, nameBytes), name);
        EXPECT_EQ (sliceOf (zip, central + 46, nameBytes), name);
        // A central header is 46 fixed bytes plus the name; with no extra field and no comment,
        // the next one follows directly.
        central += 46 + nameBytes;
    }

    const size_t end = central;
    // After the last central header only the 22-byte end record may remain. This is an ASSERT
    // because the reads below would otherwise run outside the block.
    ASSERT_EQ (zip.getSize(), end + 22);
    const size_t centralStart = second.localHeaderOffset + 30 + nonAsciiBytes + second.compressedSize;
    EXPECT_EQ (read32 (zip, end), 0x06054B50u);
    EXPECT_EQ (read16 (zip, end + 4), 0u);
    EXPECT_EQ (read16 (zip, end + 6), 0u);
    // The end record holds the entry count twice, once for this disk and once for the whole
    // archive; they agree in a single-file archive.
    EXPECT_EQ (read16 (zip, end + 8), 2u);
    EXPECT_EQ (read16 (zip, end + 10), 2u);
    EXPECT_EQ (read32 (zip, end + 12), end - centralStart);
    EXPECT_EQ (read32 (zip, end + 16), centralStart);
    EXPECT_EQ (read16 (zip, end + 20), 0u);
}

TEST_F (VornZipTest, AnEmptyListIsJustTheEndRecord)
{
    VornZipItems items;
    const juce::File archive = writeArchive (items, "empty.zip");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (archive.loadFileAsData (bytes));
    // The length of 22 is given explicitly, since the zero bytes would end a plain C string after
    // the signature.
    EXPECT_EQ (bytes, juce::MemoryBlock ("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22));
    EXPECT_TRUE (readBack (archive).empty());
}

TEST_F (VornZipTest, EveryFailureAnswersFalse)
{
    const juce::File readable = folder().getChildFile ("readable.txt");
    ASSERT_TRUE (readable.replaceWithText ("some bytes for the archive\n"));
    // One byte more than the 16-bit name-length field can hold, whose largest value is 65535.
    const juce::String tooLongName = juce::String::repeatedString ("n", 65536);

    // How big the good archive is, and where its parts start, to refuse writes inside each.
    VornZipItems good;
    addMemoryItem (good, "abc", 3, "first.txt");
    good.push_back (std::make_unique<VornFileItem> (readable, "second.txt", 1024));
    juce::MemoryOutputStream measured;
    ASSERT_TRUE (writeZip (good, measured));
    const size_t total = measured.getDataSize();
    // The end record is the last 22 bytes and keeps the central directory's offset at its byte 16,
    // which is total - 22 + 16 = total - 6.
    const size_t centralStart = read32 (measured.getMemoryBlock(), total - 6);

    struct Case
    {
        const char* what;
        std::function<void (VornZipItems&)> add;
        size_t outputCapacity;
    };
    // Builds the same two entries as the measured archive, so total and centralStart hold for
    // every case that uses it. A bad entry is added after them where the failure should come once
    // good entries are already in the list.
    const auto goodItems = [&] (VornZipItems& items)
    {
        addMemoryItem (items, "abc", 3, "first.txt");
        items.push_back (std::make_unique<VornFileItem> (readable, "second.txt", 1024));
    };
    const size_t unlimited = std::numeric_limits<size_t>::max();
    // The first six cases fail because of an entry and have unlimited output; the last four have
    // good entries and too little room. 30 + 9 + 2 takes the first header, the name "first.txt"
    // and two bytes of data, fewer than the deflated "abc" needs. centralStart + 10 ends inside
    // the first 46-byte central header, and total - 1 lacks only the last byte.
    const Case cases[] = {
        { "a file that does not exist", [&] (VornZipItems& items) { goodItems (items); items.push_back (std::make_unique<VornFileItem> (folder().getChildFile ("missing.txt"), "", 1024)); }, unlimited },
        { "a folder given as a file", [&] (VornZipItems& items) { items.push_back (std::make_unique<VornFileItem> (folder(), "", 1024)); }, unlimited },
        { "a file longer than its bound", [&] (VornZipItems& items) { goodItems (items); items.push_back (std::make_unique<VornFileItem> (readable, "", 4)); }, unlimited },
        { "a read error part-way", [&] (VornZipItems& items) { goodItems (items); items.push_back (std::make_unique<FailingItem> (5000, -1)); }, unlimited },
        { "a stream that stops short of its end", [&] (VornZipItems& items) { items.push_back (std::make_unique<FailingItem> (100, 0)); }, unlimited },
        { "a name too long for its field", [&] (VornZipItems& items) { addMemoryItem (items, "x", 1, tooLongName); }, unlimited },
        { "no room for the first header", goodItems, 0 },
        { "no room inside the first entry's data", goodItems, 30 + 9 + 2 },
        { "no room for the central directory", goodItems, centralStart + 10 },
        { "no room for the end record", goodItems, total - 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VornZipItems items;
        c.add (items);
        LimitedOutputStream out (c.outputCapacity);
        EXPECT_FALSE (writeZip (items, out));
    }

    // The same archive with room to spare is fine, so each case above failed for its own reason.
    VornZipItems items;
    goodItems (items);
    // The capacity is exactly the measured size, one byte more than in the last case above, so
    // that case turns on the single missing byte.
    LimitedOutputStream exact (total);
    EXPECT_TRUE (writeZip (items, exact));
}

TEST_F (VornZipTest, AFileItemTakesNoMoreThanItsBound)
{
    const juce::File log = folder().getChildFile ("device.log");
    const juce::String text ("line one\nline two\nline three\n");
    // The line ending is given because replaceWithText writes "\r\n" by default, which would make
    // the file longer than the 29 bytes of text that the bounds are based on.
    ASSERT_TRUE (log.replaceWithText (text, false, false, "\n"));

    using PastBound = VornFileItem::PastBound;
    struct Case
    {
        size_t bound;
        PastBound pastBound;
        const char* expected;   // null: no stream, the archive fails
    };
    // Cut to its end, a file starts at its first whole line after the note.
    const juce::String cutToLastLine = VornFileItem::describeCut (14) + "line three\n";
    // A file up to and including its bound is given unchanged whatever pastBound says, as the case
    // with the bound equal to the length shows. The choice matters only past the bound: refused
    // gives no stream, endKept gives the note and the end.
    const Case cases[] = {
        { 64, PastBound::refused, text.toRawUTF8() },
        { 64, PastBound::endKept, text.toRawUTF8() },
        { (size_t) text.length(), PastBound::refused, text.toRawUTF8() },
        { 14, PastBound::refused, nullptr },
        { 14, PastBound::endKept, cutToLastLine.toRawUTF8() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bound) + (c.pastBound == PastBound::endKept ? " end kept" : " refused"));
        VornFileItem item (log, {}, c.bound, c.pastBound);
        const auto in = item.createInputStream();
        if (c.expected == nullptr)
        {
            EXPECT_EQ (in, nullptr);
            continue;
        }
        ASSERT_NE (in, nullptr);
        EXPECT_EQ (in->readEntireStreamAsString(), juce::String (c.expected));
    }
}

// Unlike the item itself, which refuses when its stream is opened, the archive turns an oversized
// file away when it is added. One long log then costs only its own entry and not the whole report.
TEST_F (VornZipTest, AReportFilePastItsBoundIsLeftOutOrTakenAsItsEnd)
{
    const juce::File file = folder().getChildFile ("linkora.log");
    ASSERT_TRUE (file.replaceWithText ("line one\nline two\nline three\n", false, false, "\n"));
    DiagnosticsArchive archive;
    EXPECT_FALSE (archive.addFileItem (file, "left out", 14));
    EXPECT_TRUE (archive.addFileItem (file, "cut", 14, VornFileItem::PastBound::endKept));
    EXPECT_TRUE (archive.addFileItem (file, "whole", 64));
    // The refused file leaves no gap in the list, so "cut" is at index 0.
    ASSERT_EQ (archive.size(), 2u);
    EXPECT_EQ (archive.getItems()[0]->name, "cut");
    EXPECT_EQ (archive.getItems()[1]->name, "whole");
}

// Uses the Linux device that opens normally but fails every write with "no space left", and skips
// the test where it does not exist.
TEST_F (VornZipTest, AFullDiskIsReportedNotPassedAsAnArchive)
{
    const juce::File full ("/dev/full");
    if (! full.exists())
        GTEST_SKIP() << "no /dev/full here";
    VornZipItems items;
    addMemoryItem (items, "abc", 3, "a.txt");
    juce::FileOutputStream out (full);
    ASSERT_TRUE (out.openedOk());
    // juce::FileOutputStream buffers small writes and reports them as done, and this archive is
    // far smaller than the buffer. The error appears only on a flush, so writeZip must flush and
    // check the result before it answers.
    EXPECT_FALSE (writeZip (items, out));
}
} // namespace Linkora::Test
