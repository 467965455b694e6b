#include "VornFileItem.h"
#include "platform/RegularFiles.h"

namespace Linkora
{
VornFileItem::VornFileItem (const juce::File& source, const juce::String& itemName)
    : VornZipItem (itemName.isEmpty() ? source.getFileName() : itemName), file (source)
{
}

std::unique_ptr<juce::InputStream> VornFileItem::createInputStream()
{
    // A folder has no bytes to give and a FIFO would hold the report up for ever; a file that
    // vanished or cannot be read must fail the archive, not become an empty entry.
    auto read = Platform::readRegularFile (file);
    if (! read.wasRead())
        return nullptr;
    return std::make_unique<juce::MemoryInputStream> (std::move (read.bytes));
}

juce::Time VornFileItem::getModificationTime() const { return file.getLastModificationTime(); }
} // namespace Linkora
