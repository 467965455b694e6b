/*
 * Deflates entries through zlib and lays the archive out in one forward pass, never seeking back
 * in the stream. writeZip() hands each item to writeZipEntry(), which stores the sizes, CRC and
 * offset in the item; the central directory loop reads them back from there, so it has to run
 * after the entries. Offsets count from the stream position at the start, so an archive may follow
 * other data. Each helper returns false on failure, and the && chains stop at the first one.
 */
#include "VornZip.h"
#include "VornMemoryItem.h"

#include <limits>
#include <zlib.h>

namespace Linkora
{
namespace
{
constexpr std::uint32_t localHeaderSignature = 0x04034B50;
constexpr std::uint32_t centralHeaderSignature = 0x02014B50;
constexpr std::uint32_t endRecordSignature = 0x06054B50;
constexpr std::uint16_t zipVersion = 20;      // 2.0: the first with deflate and folders
constexpr std::uint16_t methodDeflate = 8;
constexpr int deflateLevel = 8;
constexpr int rawDeflateWindowBits = -15;     // negative: no zlib header or trailer, as zip wants
constexpr int deflateMemoryLevel = 8;
constexpr int readChunkSize = 2048;
constexpr std::uint64_t max32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t max16 = std::numeric_limits<std::uint16_t>::max();

// Keeps only the low 16 bits, so a count or length must be checked against max16 before it gets
// here.
bool write16 (juce::OutputStream& out, std::uint64_t value)
{
    return out.writeShort ((short) (std::uint16_t) value); // JUCE writes little-endian
}

bool write32 (juce::OutputStream& out, std::uint64_t value)
{
    return out.writeInt ((int) (std::uint32_t) value);
}

/** Raw deflate into a memory block; every zlib failure surfaces as false. */
class Deflater
{
public:
    // The zeroed m_stream makes zlib use its default allocators. A failed init leaves m_ready
    // false, and run() then refuses all work.
    Deflater() { m_ready = deflateInit2 (&m_stream, deflateLevel, Z_DEFLATED, rawDeflateWindowBits, deflateMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd (&m_stream);
    }

    bool add (const void* bytes, size_t size) { return run (bytes, size, Z_NO_FLUSH); }
    bool finish() { return run (nullptr, 0, Z_FINISH); }
    const juce::MemoryBlock& output() const { return m_output; }

private:
    // Feeds one input block and collects the output it yields. The size is narrowed to uInt, which
    // is enough for the chunks of at most 2048 bytes that writeZipEntry() passes.
    bool run (const void* bytes, size_t size, int flush)
    {
        if (! m_ready)
            return false;
        m_stream.next_in = static_cast<Bytef*> (const_cast<void*> (bytes));
        m_stream.avail_in = (uInt) size;
        for (;;)
        {
            Bytef buffer[16384];
            m_stream.next_out = buffer;
            m_stream.avail_out = sizeof (buffer);
            const int result = deflate (&m_stream, flush);
            if (result == Z_STREAM_ERROR)
                return false;
            m_output.append (buffer, sizeof (buffer) - m_stream.avail_out);
            // When adding, a full buffer may hide more pending output, so the loop ends only once
            // the input is used up and some buffer space is left. When finishing, only
            // Z_STREAM_END proves that the final block is out.
            if (flush == Z_FINISH ? result == Z_STREAM_END : (m_stream.avail_in == 0 && m_stream.avail_out != 0))
                return true;
            // While finishing, Z_OK and Z_BUF_ERROR only mean that zlib needs more room, which the
            // next pass gives it with an emptied buffer.
            if (flush == Z_FINISH && result != Z_OK && result != Z_BUF_ERROR)
                return false;
        }
    }

    z_stream m_stream {};
    juce::MemoryBlock m_output;
    bool m_ready = false;

    JUCE_DECLARE_NON_COPYABLE (Deflater)
};

bool writeName (const VornZipItem& item, juce::OutputStream& out)
{
    // sizeInBytes() counts the terminating zero, which must not reach the archive: the length
    // field holds getNumBytesAsUTF8(), which leaves it out.
    const auto utf8 = item.name.toUTF8();
    return out.write (utf8.getAddress(), utf8.sizeInBytes() - 1);
}
} // namespace

// Hours start at bit 11 and minutes at bit 5, so 13:45:30 gives 26624 + 1440 + 15 = 28079.
DosDateTime toDosDateTime (const juce::Time& moment)
{
    // juce::Time reads its fields in local time, which is what zip readers assume.
    const int time = moment.getHours() * 2048 + moment.getMinutes() * 32 + moment.getSeconds() / 2;
    // Years count from 1980 and getMonth() starts at 0, hence the + 1: 5 March 2024 gives 44 * 512
    // + 3 * 32 + 5 = 22629.
    const int date = (moment.getYear() - 1980) * 512 + (moment.getMonth() + 1) * 32 + moment.getDayOfMonth();
    return { (std::uint16_t) time, (std::uint16_t) date };
}

void addMemoryItem (VornZipItems& items, const void* data, size_t size, const juce::String& name)
{
    items.push_back (std::make_unique<VornMemoryItem> (data, size, name));
}

// Takes the CRC and sizes from the item, so they must be filled in before the call.
bool writeZipHeaderFields (const VornZipItem& item, juce::OutputStream& out)
{
    const size_t nameLength = item.name.getNumBytesAsUTF8();
    if (nameLength > max16)
        return false;
    const DosDateTime stamp = toDosDateTime (item.getModificationTime());
    return write16 (out, zipVersion)
        && write16 (out, 0) // flags
        && write16 (out, methodDeflate)
        && write16 (out, stamp.time)
        && write16 (out, stamp.date)
        && write32 (out, item.crc32)
        && write32 (out, item.compressedSize)
        && write32 (out, item.uncompressedSize)
        && write16 (out, nameLength)
        && write16 (out, 0); // extra field length
}

// Writes nothing to the stream until the entry has been read and deflated completely, so an
// unreadable entry adds no bytes of its own.
bool writeZipEntry (VornZipItem& item, juce::OutputStream& out, std::int64_t archiveStart)
{
    Deflater deflater;
    std::uint64_t uncompressed = 0;
    uLong crc = ::crc32 (0, nullptr, 0);
    {
        const std::unique_ptr<juce::InputStream> in = item.createInputStream();
        if (in == nullptr)
            return false;
        char chunk[readChunkSize];
        while (! in->isExhausted())
        {
            const int got = in->read (chunk, readChunkSize);
            // Nothing read before the end means the stream failed (a file read error leaves
            // the position short of the length); an entry cut short must not pass as whole.
            if (got <= 0)
                return false;
            uncompressed += (std::uint64_t) got;
            // Checked after each chunk, so an oversized source is given up early instead of being
            // deflated to its end.
            if (uncompressed > max32)
                return false;
            crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (chunk), (uInt) got);
            if (! deflater.add (chunk, (size_t) got))
                return false;
        }
        // A file input stream reports its read errors only through its status.
        if (auto* file = dynamic_cast<juce::FileInputStream*> (in.get()); file != nullptr && file->getStatus().failed())
            return false;
    }
    if (! deflater.finish())
        return false;

    // Taken before the signature goes out, so it points at the local header itself.
    const std::int64_t offset = out.getPosition() - archiveStart;
    if (offset < 0 || (std::uint64_t) offset > max32 || deflater.output().getSize() > max32)
        return false;
    // The range checks above make these casts lossless, and the assignments must come before
    // writeZipHeaderFields() reads them.
    item.uncompressedSize = (std::uint32_t) uncompressed;
    item.compressedSize = (std::uint32_t) deflater.output().getSize();
    item.crc32 = (std::uint32_t) crc;
    item.localHeaderOffset = (std::uint32_t) offset;

    return write32 (out, localHeaderSignature)
        && writeZipHeaderFields (item, out)
        && writeName (item, out)
        && out.write (deflater.output().getData(), deflater.output().getSize());
}

bool writeZip (VornZipItems& items, juce::OutputStream& out)
{
    if (items.size() > max16)
        return false;
    const std::int64_t start = out.getPosition();
    for (auto& item : items)
        if (item == nullptr || ! writeZipEntry (*item, out, start))
            return false;

    // With the entries written, this is both the end of the entry data and the directory offset
    // that the end record stores.
    const std::int64_t centralStart = out.getPosition() - start;
    for (const auto& item : items)
    {
        const bool written = write32 (out, centralHeaderSignature)
                          && write16 (out, zipVersion) // version made by
                          && writeZipHeaderFields (*item, out)
                          && write16 (out, 0)  // comment length
                          && write16 (out, 0)  // disk number start
                          && write16 (out, 0)  // internal attributes
                          && write32 (out, 0)  // external attributes
                          && write32 (out, item->localHeaderOffset)
                          && writeName (*item, out);
        if (! written)
            return false;
    }
    const std::int64_t centralEnd = out.getPosition() - start;
    // The directory's offset and its size are both no larger than centralEnd, so this one check
    // covers both 32-bit fields.
    if ((std::uint64_t) centralEnd > max32)
        return false;

    const bool written = write32 (out, endRecordSignature)
                      && write16 (out, 0) // this disk
                      && write16 (out, 0) // disk with the central directory
                      && write16 (out, items.size())
                      && write16 (out, items.size())
                      && write32 (out, (std::uint64_t) (centralEnd - centralStart))
                      && write32 (out, (std::uint64_t) centralStart)
                      && write16 (out, 0); // comment length
    // Buffered streams (a file) may only discover a failed write when flushing.
    out.flush();
    if (auto* file = dynamic_cast<juce::FileOutputStream*> (&out); file != nullptr && file->getStatus().failed())
        return false;
    return written;
}
} // namespace Linkora
