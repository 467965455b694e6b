#pragma once

#include "VornZipItem.h"

namespace Linkora
{
/**
    A zip entry whose bytes are a file's, read when the archive is written (not when the
    item is made), and whose time is the file's last modification.
*/
class VornFileItem : public VornZipItem
{
public:
    /** An empty `name` stores the entry under the file's own name. */
    VornFileItem (const juce::File& file, const juce::String& name);

    /** Null when the file cannot be opened. */
    std::unique_ptr<juce::InputStream> createInputStream() override;
    juce::Time getModificationTime() const override;

    const juce::File file;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornFileItem)
};
} // namespace Linkora
