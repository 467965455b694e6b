#pragma once

#include "VornZipItem.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace Linkora
{
/**
    Writing zip archives for the error report: each entry is deflated whole in memory (its
    sizes and CRC-32 must be in its local header, which comes first), then written; the
    central directory and the end record follow the last entry. Plain zip only: no zip64,
    so an archive whose sizes, offsets, name lengths or entry count do not fit the 16- and
    32-bit fields is refused rather than written wrong. Nothing here keeps state between
    archives; any thread, one archive per stream at a time.
*/

/** The entries of one archive, written in this order. The vector owns them. */
using VornZipItems = std::vector<std::unique_ptr<VornZipItem>>;

/** Copies `size` bytes from `data` into a new memory entry named `name` and appends it. */
void addMemoryItem (VornZipItems& items, const void* data, size_t size, const juce::String& name);

/** Writes the whole archive to `out`, starting at its current position. False when an
    entry could not be read, did not fit the format or `out` refused a write: `out` then
    holds a partial archive that the caller must treat as missing. */
bool writeZip (VornZipItems& items, juce::OutputStream& out);

/** Deflates `item`, fills in its four numbers and writes its local header, name and data
    to `out`; `archiveStart` is the position in `out` where the archive began. False as
    for writeZip(). */
bool writeZipEntry (VornZipItem& item, juce::OutputStream& out, std::int64_t archiveStart);

/** Writes the 26 bytes that the local header and the central directory header share, from
    "version needed to extract" to "extra field length". False when `out` refused them or
    the name is too long for its length field. */
bool writeZipHeaderFields (const VornZipItem& item, juce::OutputStream& out);

/** An entry time as the archive stores it: local time in two 16-bit words, seconds halved. */
struct DosDateTime
{
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

/** `moment` read in local time and packed into DOS time and date words. */
DosDateTime toDosDateTime (const juce::Time& moment);
} // namespace Linkora
