/*
 * Both functions that hand out images rest on one probe, hasPixels: make applies it to what it has
 * just allocated, and copy applies it to its source before taking its target from make.
 */
#include "ImagePixels.h"
#include "Log.h"

#include <cstring>

static constexpr const char* kLogSource = "ImagePixels";

namespace Linkora::ImagePixels
{
bool hasPixels (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    // Read-only (the const image): asks for the pointer without marking the image changed.
    const juce::Image::BitmapData pixels (image, 0, 0, 1, 1);
    return pixels.data != nullptr;
}

juce::Image make (juce::Image::PixelFormat format, int width, int height, bool clear, const char* what,
                  const juce::ImageType& type)
{
    juce::Image image (format, width, height, clear, type);
    if (hasPixels (image))
        return image;
    LK_LOG (LogError, "no memory for the pixels of %s (%d x %d): it is not drawn\n", what, width, height);
    return {};
}

juce::Image copy (const juce::Image& source, const char* what)
{
    if (! hasPixels (source))
        return {};
    // Left uncleared, since the loop below overwrites every row.
    auto target = make (source.getFormat(), source.getWidth(), source.getHeight(), false, what,
                        *source.getPixelData()->createType());
    if (! target.isValid())
        return {};
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::writeOnly);
    // Rows are copied singly because the two line strides may differ: a section 100 pixels wide at
    // 4 bytes a pixel gives 400 bytes a row, however long the lines of the image it belongs to.
    const auto lineBytes = (size_t) (from.width * from.pixelStride);
    for (int y = 0; y < from.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), lineBytes);
    return target;
}
} // namespace Linkora::ImagePixels
