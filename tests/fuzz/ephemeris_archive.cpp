// The watch's ephemeris archive reader (models/KestrowEphemerisArchive.h), which takes a download
// from the web service apart with its own zip reader: whatever the bytes, it answers an image of
// one to the largest size with no refusal, or a refusal with no image; it reads nothing outside
// the bytes, inflates no more than the image's size and never ends the process.

#include "models/KestrowEphemerisArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A block of exactly the input's size, so that a read past its end is one the sanitizer sees.
    const juce::MemoryBlock archive (data, size);
    // Something left from an earlier archive, which a refusal must not hand on as the image.
    juce::MemoryBlock image ("an earlier image", 16);
    const auto refusal = Linkora::KestrowEphemerisArchive::unpack (archive, image);
    const bool unpacked = image.getSize() > 0;
    if (refusal.isEmpty() != unpacked)
        std::abort();
    if (image.getSize() > (size_t) Linkora::KestrowEphemerisArchive::maxImageBytes)
        std::abort();
    return 0;
}
