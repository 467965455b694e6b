#include "VornFileItem.h"
#include "platform/RegularFiles.h"

#include <cstring>

namespace Linkora
{
VornFileItem::VornFileItem (const juce::File& source, const juce::String& itemName, size_t bound, PastBound past)
    : VornZipItem (itemName.isEmpty() ? source.getFileName() : itemName), file (source), maxBytes (bound), pastBound (past)
{
}

juce::String VornFileItem::describeCut (size_t bound)
{
    return "[the start of this file is left out: the report takes its last " + juce::String ((juce::uint64) bound) + " bytes]\n";
}

std::unique_ptr<juce::InputStream> VornFileItem::createInputStream()
{
    // A folder has no bytes to give and a FIFO would hold the report up for ever; a file that
    // vanished or cannot be read must fail the archive, not become an empty entry.
    auto read = pastBound == PastBound::endKept ? Platform::readRegularFileEnd (file, maxBytes)
                                                : Platform::readRegularFile (file, maxBytes);
    if (! read.wasRead())
        return nullptr;
    if (! read.cut)
        return std::make_unique<juce::MemoryInputStream> (std::move (read.bytes));

    // From the first whole line on, so that no line reads as something it was not.
    const auto* data = static_cast<const char*> (read.bytes.getData());
    const auto* firstLineEnd = static_cast<const char*> (std::memchr (data, '\n', read.bytes.getSize()));
    const size_t skipped = firstLineEnd != nullptr ? (size_t) (firstLineEnd - data) + 1 : 0;
    const auto note = describeCut (maxBytes);
    juce::MemoryBlock entry (note.toRawUTF8(), note.getNumBytesAsUTF8());
    entry.append (data + skipped, read.bytes.getSize() - skipped);
    return std::make_unique<juce::MemoryInputStream> (std::move (entry));
}

juce::Time VornFileItem::getModificationTime() const { return file.getLastModificationTime(); }
} // namespace Linkora
