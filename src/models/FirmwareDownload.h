#pragma once

#include "web/HttpRequestHandle.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
/** One firmware image being fetched: what it is, its transfer and the digest it must have. */
struct FirmwareDownload
{
    /** The binary type ("main", "net", "sensor", ...). */
    juce::String imageType;
    /** The transfer; released through the HTTP worker when the download is dropped. */
    HttpRequestHandle request;
    /** The expected SHA-1 of the whole body: 20 bytes, anything else never matches. */
    juce::MemoryBlock digest;
};
} // namespace Linkora
