#pragma once

// Firmware images as the simulated devices read them. The member service's images start with
// a 64-byte header (little-endian; tools/memberservice/README.md, "Firmware images"):
//   0  magic "VORNFW2\0"
//   8  image type, 16 bytes padded with zeros ("main", "net", "sensor", ...)
//  24  version text, 32 bytes padded with zeros ("V1.170")
//  56  uint32 size of the whole image
//  60  uint32 CRC-32 (zlib's) of everything after the header

#include <cstdint>
#include <string>

namespace VornSim
{
struct FirmwareHeader
{
    std::string type, version;
};

enum class FirmwareImageKind
{
    foreign,  // no magic: not one of ours
    damaged,  // ours, but cut short, padded or changed on the way
    valid
};

/** What an image is; fills `header` for a valid one and `why` for a damaged one. */
FirmwareImageKind readFirmwareImage (const std::string& image, FirmwareHeader& header, std::string& why);

/** An image with a valid header and `payload` after it (for tests and tools). */
std::string makeFirmwareImage (const std::string& type, const std::string& version, const std::string& payload);

/** zlib's CRC-32. */
uint32_t crc32 (const std::string& bytes, size_t from = 0);
} // namespace VornSim
