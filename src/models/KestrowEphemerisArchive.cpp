/*
 * Pulls the first entry out of a zip archive held in memory and accepts it only if its length and
 * CRC-32 match what the directory declares. unpack follows the format backwards: the end record
 * leads to the directory, its first record to the local header, and that to the packed bytes. Each
 * offset is bounds-checked before anything is read through it, so the order of the tests matters.
 * check runs the same steps with m_image as the target.
 */
#include "KestrowEphemerisArchive.h"

#include <zlib.h>

namespace Linkora
{
namespace
{
// Values as read32 builds them, low byte first: the archive bytes 50 4b 05 06 come out as
// 0x06054b50.
constexpr juce::uint32 endRecordSignature = 0x06054b50;
constexpr juce::uint32 directoryRecordSignature = 0x02014b50;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;
constexpr size_t endRecordBytes = 22;
constexpr size_t directoryRecordBytes = 46;
constexpr size_t localHeaderBytes = 30;
constexpr size_t longestArchiveComment = 0xffff;
constexpr int storedMethod = 0;
constexpr int deflatedMethod = 8;
constexpr int encryptedFlag = 1;

juce::uint32 read16 (const juce::uint8* at) noexcept
{
    return (juce::uint32) at[0] | ((juce::uint32) at[1] << 8);
}

juce::uint32 read32 (const juce::uint8* at) noexcept
{
    return read16 (at) | (read16 (at + 2) << 16);
}

/** Where the end record starts (the last one whose comment fits in the archive), or size when none. */
size_t findEndRecord (const juce::uint8* data, size_t size) noexcept
{
    if (size < endRecordBytes)
        return size;
    // The comment's length is a 16-bit field, so the record cannot start further back than this:
    // for 100000 bytes the scan covers 99978 down to 34443.
    const size_t lowest = size - endRecordBytes > longestArchiveComment ? size - endRecordBytes - longestArchiveComment : 0;
    // The decrement happens in the test, so the first offset tried is size - 22 and lowest itself
    // is still tried, without the unsigned index wrapping inside the body.
    for (size_t at = size - endRecordBytes + 1; at-- > lowest;)
        if (read32 (data + at) == endRecordSignature && at + endRecordBytes + read16 (data + at + 20) <= size)
            return at;
    return size;
}

/** Inflates exactly `image.getSize()` bytes of raw deflate data; false when the data ends sooner,
    is damaged or would inflate to more. */
bool inflateExactly (const juce::uint8* data, size_t size, juce::MemoryBlock& image)
{
    z_stream stream {};
    // Negative window bits select raw deflate, since zip entries carry no zlib header.
    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*> (data);
    stream.avail_in = (uInt) size;
    stream.next_out = static_cast<Bytef*> (image.getData());
    stream.avail_out = (uInt) image.getSize();
    // The output buffer is the declared size: data that would inflate past it stops here, short
    // of its end, and is refused.
    const int result = inflate (&stream, Z_FINISH);
    // A stream that ends early also gives Z_STREAM_END, so the byte count has to match as well.
    const bool whole = result == Z_STREAM_END && stream.total_out == image.getSize();
    inflateEnd (&stream);
    return whole;
}
} // namespace

juce::String KestrowEphemerisArchive::check (const juce::MemoryBlock& body)
{
    return unpack (body, m_image);
}

juce::String KestrowEphemerisArchive::unpack (const juce::MemoryBlock& archive, juce::MemoryBlock& image)
{
    image.reset();
    const auto* data = static_cast<const juce::uint8*> (archive.getData());
    const size_t size = archive.getSize();

    const size_t end = findEndRecord (data, size);
    if (end == size)
        return "the ephemeris archive is not a zip archive";
    const auto* record = data + end;
    const juce::uint32 entries = read16 (record + 10);
    const size_t directory = read32 (record + 16);
    if (read16 (record + 4) != 0 || read16 (record + 6) != 0 || read16 (record + 8) != entries)
        return "the ephemeris archive spans several volumes";
    if (entries == 0)
        return "the ephemeris archive holds no entry";
    if (entries > (juce::uint32) maxEntries)
        return "the ephemeris archive holds " + juce::String ((int) entries) + " entries, more than " + juce::String (maxEntries);
    // directory > end is tested first because the subtraction is unsigned and would wrap.
    if (directory > end || end - directory < directoryRecordBytes || read32 (data + directory) != directoryRecordSignature)
        return "the ephemeris archive's directory is damaged";

    const auto* entry = data + directory;
    const juce::uint32 flags = read16 (entry + 8);
    const int method = (int) read16 (entry + 10);
    const juce::uint32 crc = read32 (entry + 16);
    const size_t packedSize = read32 (entry + 20);
    // Widened from 32 unsigned bits, so it is never negative and the test below catches just zero.
    const juce::int64 imageSize = read32 (entry + 24);
    const size_t local = read32 (entry + 42);
    if (imageSize <= 0)
        return "the ephemeris image is empty";
    if (imageSize > maxImageBytes)
        return "the ephemeris image has " + juce::String (imageSize) + " bytes, more than " + juce::String (maxImageBytes);
    if ((flags & encryptedFlag) != 0 || (method != storedMethod && method != deflatedMethod))
        return "the ephemeris image is stored in a way that is not read (method " + juce::String (method) + ")";
    if (local > directory || directory - local < localHeaderBytes || read32 (data + local) != localHeaderSignature)
        return "the ephemeris archive's entry is damaged";
    // Name and extra lengths come from the local header, as its extra field may differ from the
    // directory's. With local 0, an 8-byte name and no extra field, the data starts at 38.
    const size_t start = local + localHeaderBytes + read16 (data + local + 26) + read16 (data + local + 28);
    if (start > directory || directory - start < packedSize)
        return "the ephemeris archive's entry is damaged";

    image.setSize ((size_t) imageSize);
    // Stored data whose two sizes differ skips both branches below and leaves this false.
    bool whole = false;
    if (method == deflatedMethod)
        whole = inflateExactly (data + start, packedSize, image);
    else if (packedSize == (size_t) imageSize)
    {
        image.copyFrom (data + start, 0, packedSize);
        whole = true;
    }
    if (! whole || crc32 (0, static_cast<const Bytef*> (image.getData()), (uInt) image.getSize()) != crc)
    {
        image.reset();
        return "the ephemeris image does not unpack to the bytes its archive declares";
    }
    return {};
}
} // namespace Linkora
