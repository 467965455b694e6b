#include "VornFileItem.h"

namespace Linkora
{
VornFileItem::VornFileItem (const juce::File& source, const juce::String& itemName)
    : VornZipItem (itemName.isEmpty() ? source.getFileName() : itemName), file (source)
{
}

std::unique_ptr<juce::InputStream> VornFileItem::createInputStream()
{
    // A folder opens like a file on Linux but has no bytes to give.
    if (file.isDirectory())
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream> (file);
    // A file that vanished or cannot be read must fail the archive, not become an empty entry.
    if (stream->failedToOpen())
        return nullptr;
    return stream;
}

juce::Time VornFileItem::getModificationTime() const { return file.getLastModificationTime(); }
} // namespace Linkora
