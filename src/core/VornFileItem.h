#pragma once

#include "VornZipItem.h"

namespace Linkora
{
/**
    A zip entry whose bytes are a file's, read when the archive is written (not when the
    item is made), and whose time is the file's last modification. At most `maxBytes` of the
    file are read: a longer one fails the archive, or with PastBound::endKept goes in as its
    last bytes (from the first whole line on), after a line that says the start is left out.
*/
class VornFileItem : public VornZipItem
{
public:
    /** What becomes of a file longer than the item's bound. */
    enum class PastBound
    {
        refused,   ///< no entry: the archive cannot be written
        endKept    ///< its end, cut at a line (a log's latest lines)
    };

    /** An empty `name` stores the entry under the file's own name. */
    VornFileItem (const juce::File& file, const juce::String& name, size_t maxBytes, PastBound pastBound = PastBound::refused);

    /** Null when the file cannot be opened, or is longer than the bound and refused. */
    std::unique_ptr<juce::InputStream> createInputStream() override;
    juce::Time getModificationTime() const override;

    /** The line that stands first in an entry cut to its end. */
    static juce::String describeCut (size_t maxBytes);

    const juce::File file;
    const size_t maxBytes;
    const PastBound pastBound;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornFileItem)
};
} // namespace Linkora
