// The checked decoder of pictures from outside (ui/pictures/OutsidePicture.h): whatever the
// bytes, it answers a picture within the limits, ARGB and premultiplied, or a refusal with
// its reason; it reads nothing past the bytes and never ends the process.
//
// Nearly every input a fuzzer makes from a PNG fails a chunk's CRC, so the decoder would seldom
// get past the first chunk: each input is decoded as it is and, when that changes it, once
// more with every chunk's CRC made right, which takes mutations on to the decompression, the
// header checks and the pixel transforms.

#include "ui/pictures/OutsidePicture.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
juce::uint32 bigEndianAt (const std::vector<uint8_t>& bytes, size_t at)
{
    return ((juce::uint32) bytes[at] << 24) | ((juce::uint32) bytes[at + 1] << 16) | ((juce::uint32) bytes[at + 2] << 8) | bytes[at + 3];
}

/** Rewrites the CRC of every whole chunk after the signature; true when one changed. */
bool repairChunkCrcs (std::vector<uint8_t>& bytes)
{
    bool changed = false;
    size_t at = 8;
    while (at + 12 <= bytes.size())
    {
        const size_t length = bigEndianAt (bytes, at);
        if (length > bytes.size() - at - 12)
            break;
        const auto crc = (juce::uint32) crc32 (0, bytes.data() + at + 4, (uInt) (length + 4));
        const size_t crcAt = at + 8 + length;
        if (bigEndianAt (bytes, crcAt) != crc)
        {
            changed = true;
            for (int i = 0; i < 4; ++i)
                bytes[crcAt + (size_t) i] = (uint8_t) (crc >> (24 - 8 * i));
        }
        at = crcAt + 4;
    }
    return changed;
}

void decodeAndCheck (const std::vector<uint8_t>& bytes)
{
    juce::String refusal;
    // The bytes alone, in a buffer of their own size: a read past them is a fault the sanitizer sees.
    const auto image = Linkora::OutsidePicture::decodePng (bytes.empty() ? nullptr : bytes.data(), bytes.size(), &refusal);
    if (! image.isValid())
    {
        if (refusal.isEmpty())
            std::abort();
        return;
    }
    using Linkora::OutsidePicture::maxSide;
    if (! image.isARGB() || image.getWidth() < 1 || image.getHeight() < 1 || image.getWidth() > maxSide
        || image.getHeight() > maxSide)
        std::abort();
    // Premultiplied: no colour component above its alpha (checked where it is quick).
    if (image.getWidth() * image.getHeight() > 512 * 512)
        return;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            if (pixel.getRed() > pixel.getAlpha() || pixel.getGreen() > pixel.getAlpha() || pixel.getBlue() > pixel.getAlpha())
                std::abort();
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes (data, data + size);
    decodeAndCheck (bytes);
    if (repairChunkCrcs (bytes))
        decodeAndCheck (bytes);
    return 0;
}
