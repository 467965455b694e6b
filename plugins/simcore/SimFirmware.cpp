/*
 * Checks and builds firmware images over one shared set of header offsets. Reading tests magic,
 * header length, stated size and checksum in that order, and copies the text fields out only once
 * all have passed. Building fills a zeroed header, appends the payload, then writes size and
 * checksum.
 */
#include "SimFirmware.h"

#include <algorithm>
#include <cstring>

namespace VornSim
{
namespace
{
constexpr char kMagic[8] = { 'V', 'O', 'R', 'N', 'F', 'W', '2', '\0' };
constexpr size_t kTypeAt = 8, kTypeSize = 16;
constexpr size_t kVersionAt = 24, kVersionSize = 32;
constexpr size_t kSizeAt = 56, kCrcAt = 60, kHeaderSize = 64;

uint32_t readU32 (const std::string& in, size_t at)
{
    uint32_t v = 0;
    // The caller ensures four bytes from `at`; the unsigned char cast keeps a byte like 0x80 from
    // sign-extending over the higher ones.
    for (int i = 0; i < 4; ++i)
        v |= (uint32_t) (unsigned char) in[at + (size_t) i] << (8 * i);
    return v;
}

void writeU32 (std::string& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + (size_t) i] = (char) ((v >> (8 * i)) & 0xFF);
}

/** A zero-padded text field: the bytes before the first zero. */
std::string readField (const std::string& in, size_t at, size_t size)
{
    const char* begin = in.data() + at;
    // Bounded by the field's size, since a text that fills it has no ending zero.
    return std::string (begin, strnlen (begin, size));
}
} // namespace

uint32_t crc32 (const std::string& bytes, size_t from)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
    {
        crc ^= (unsigned char) bytes[i];
        // The mask is all ones when the low bit is set, otherwise zero.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

FirmwareImageKind readFirmwareImage (const std::string& image, FirmwareHeader& header, std::string& why)
{
    if (image.size() < sizeof (kMagic) || std::memcmp (image.data(), kMagic, sizeof (kMagic)) != 0)
        return FirmwareImageKind::foreign;
    if (image.size() < kHeaderSize)
    {
        why = "the image ends inside its header";
        return FirmwareImageKind::damaged;
    }
    const uint32_t size = readU32 (image, kSizeAt);
    if (size != image.size())
    {
        why = "the image has " + std::to_string (image.size()) + " bytes, its header says " + std::to_string (size);
        return FirmwareImageKind::damaged;
    }
    if (crc32 (image, kHeaderSize) != readU32 (image, kCrcAt))
    {
        why = "the image's checksum is wrong";
        return FirmwareImageKind::damaged;
    }
    header.type = readField (image, kTypeAt, kTypeSize);
    header.version = readField (image, kVersionAt, kVersionSize);
    return FirmwareImageKind::valid;
}

std::string makeFirmwareImage (const std::string& type, const std::string& version, const std::string& payload)
{
    std::string image (kHeaderSize, '\0');
    std::memcpy (&image[0], kMagic, sizeof (kMagic));
    // Replaces equal counts, so later offsets hold: "main" overwrites 4 bytes and leaves 12 zeros;
    // a longer type is cut at 16.
    image.replace (kTypeAt, std::min (type.size(), kTypeSize), type, 0, kTypeSize);
    image.replace (kVersionAt, std::min (version.size(), kVersionSize), version, 0, kVersionSize);
    image += payload;
    // Needs the payload in place: 10 bytes of it give 74.
    writeU32 (image, kSizeAt, (uint32_t) image.size());
    writeU32 (image, kCrcAt, crc32 (image, kHeaderSize));
    return image;
}
} // namespace VornSim
