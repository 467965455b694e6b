#pragma once

// The toolkit's software image allocates its pixels without checking: when no memory is to be
// had (under an address-space limit), it hands back a valid image whose pixel pointer is null,
// and the first fill, paint or decode into it writes through that null pointer. Images that
// our code makes to draw into are made here, and are refused (an invalid image, which nothing
// draws and every paint skips) with a log line when they got no pixels. Any thread.

#include <juce_graphics/juce_graphics.h>

namespace Linkora::ImagePixels
{
/** Whether the image has pixels to draw into or read: false for an invalid image and for one
    whose pixels could not be had. */
bool hasPixels (const juce::Image& image);

/** A new image of that format and size, as juce::Image's constructor makes it (cleared when
    `clear`); an invalid image, with a log line naming `what` and the size, when its pixels could
    not be had. `type` is the kind of image (software by default, which every image of the Linux
    toolkit is). */
juce::Image make (juce::Image::PixelFormat format, int width, int height, bool clear, const char* what,
                  const juce::ImageType& type = juce::SoftwareImageType());

/** A copy of the image (of a section of one, too) with pixels of its own, as juce::Image's
    createCopy makes it, whose copy it does not check it got; an invalid image, with the log line
    of make, when the source has no pixels or the copy got none. */
juce::Image copy (const juce::Image& source, const char* what);
} // namespace Linkora::ImagePixels
