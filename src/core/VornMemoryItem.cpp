/*
 * Backs a zip entry with a copy of the caller's bytes; its streams read that copy in place, so the
 * item must outlive them.
 */
#include "VornMemoryItem.h"

namespace Linkora
{
VornMemoryItem::VornMemoryItem (const void* bytes, size_t size, const juce::String& itemName)
    : VornZipItem (itemName), data (bytes, size), m_created (juce::Time::getCurrentTime())
{
}

std::unique_ptr<juce::InputStream> VornMemoryItem::createInputStream()
{
    return std::make_unique<juce::MemoryInputStream> (data, false);
}

juce::Time VornMemoryItem::getModificationTime() const { return m_created; }
} // namespace Linkora
