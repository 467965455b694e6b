#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <memory>

namespace Linkora
{
/**
    One entry of a zip archive: its name inside the archive and where its bytes come from.
    The four numbers are filled in by writeZipEntry() while the entry is written, because
    the central directory written after all entries repeats them. An item is written by one
    thread at a time.
*/
class VornZipItem
{
public:
    /** `name` is the path inside the archive, with '/' between folders. */
    explicit VornZipItem (const juce::String& name);
    virtual ~VornZipItem();

    //==============================================================================
    /** A new stream over the entry's bytes, owned by the caller; null when the bytes
        cannot be read at all (the writer then gives up on the archive). */
    virtual std::unique_ptr<juce::InputStream> createInputStream() = 0;

    /** The time stored for the entry, read as local time when the archive is written. */
    virtual juce::Time getModificationTime() const = 0;

    //==============================================================================
    juce::String name;

    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    /** Where the entry's local header starts, counted from the start of the archive. */
    std::uint32_t localHeaderOffset = 0;
    std::uint32_t crc32 = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornZipItem)
};
} // namespace Linkora
