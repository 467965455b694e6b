#pragma once

#include "VornZipItem.h"

namespace Linkora
{
/**
    A zip entry whose bytes are a copy taken when the item is made, so the caller's buffer
    may go away before the archive is written. Its time is when the copy was taken: fixed
    once, so that the local header and the central directory carry the same time even when
    the clock moves on between them.
*/
class VornMemoryItem : public VornZipItem
{
public:
    VornMemoryItem (const void* data, size_t size, const juce::String& name);

    /** Reads the item's own block in place; never null. */
    std::unique_ptr<juce::InputStream> createInputStream() override;
    juce::Time getModificationTime() const override;

    const juce::MemoryBlock data;

private:
    const juce::Time m_created;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornMemoryItem)
};
} // namespace Linkora
