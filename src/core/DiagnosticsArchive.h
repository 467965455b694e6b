#pragma once

#include "VornFileItem.h"
#include "VornZip.h"

namespace Linkora
{
/**
    The entries of one error report's archive: the device models add their own diagnostic
    entries to it, the report adds its files after them, and the whole is written as one zip
    archive. Owns its entries. Used by one thread at a time (the thread that packs the report).
*/
class DiagnosticsArchive
{
public:
    DiagnosticsArchive() = default;

    /** Copies `size` bytes into a new entry named `name`. */
    void addMemoryItem (const void* data, size_t size, const juce::String& name);
    /** Adds `file` under `name` when it is a regular file (anything else is logged and left
        out); answers whether it was added. Its bytes are read when the archive is written, at
        most `maxBytes` of them: a longer file is logged and left out, or with
        PastBound::endKept logged and cut to its end (VornFileItem). */
    bool addFileItem (const juce::File& file, const juce::String& name, size_t maxBytes,
                      VornFileItem::PastBound pastBound = VornFileItem::PastBound::refused);

    bool isEmpty() const noexcept { return m_items.empty(); }
    size_t size() const noexcept { return m_items.size(); }
    const VornZipItems& getItems() const noexcept { return m_items; }

    /** Writes the archive (see writeZip); false when it could not be written whole. */
    bool write (juce::OutputStream& out);

private:
    VornZipItems m_items;

    JUCE_DECLARE_NON_COPYABLE (DiagnosticsArchive)
};
} // namespace Linkora
