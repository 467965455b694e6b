#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/** One firmware image to download and install: what the configuration's firmware queries
    answer and what the firmware update downloads. */
struct FirmwareImageEntry
{
    /** The binary type ("main", "sensor", ...). */
    juce::String imageType;
    /** Where to download the image (absolute, or a path joined to the catalogue's base URL). */
    juce::String url;
    /** The expected SHA-1 of the image: 20 bytes, or empty when the document gives none. */
    juce::MemoryBlock digest;
};
} // namespace Linkora
