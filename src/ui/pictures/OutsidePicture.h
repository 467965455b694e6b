#pragma once

// Pictures whose bytes come from outside the program (a server's answer, a device) are
// decoded here and nowhere else. JUCE's own PNG loader is for the art we ship: it decodes
// with the system's libpng behind an error handler that does not survive libpng's report
// of a damaged picture, and it allocates whatever size a header claims.
//
// This decoder calls libpng itself, with an error handler that jumps back to the step that
// was running (no C++ object with a destructor lives across those jumps), refuses a body
// past maxBytes before reading it and a picture past maxSide on either side from its header,
// before anything is allocated for the pixels. Any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace Linkora::OutsidePicture
{
/** The largest width and height taken (a 4096 x 4096 picture needs 64 MiB as ARGB). */
constexpr int maxSide = 4096;
/** The largest body taken: far more than any picture of maxSide needs as PNG. */
constexpr size_t maxBytes = 16u << 20;

/** The PNG picture in `data` as a software ARGB image, premultiplied as JUCE draws it; an
    invalid image when the bytes are refused, or when no memory for the pixels could be had,
    with the reason in `refusal` when given. */
juce::Image decodePng (const void* data, size_t size, juce::String* refusal = nullptr);

/** The picture fitted to a place of `width` x `height`: scaled, up or down, to the largest size
    that keeps its proportions, centred on black; a picture of that very size comes back as it
    is. A screen keeps its own size whatever a picture's, and draws the result as it stands,
    without scaling it again on every paint. An invalid image when no memory for the page (or a
    step of the scaling) could be had. Any thread (software images only). */
juce::Image fitted (const juce::Image& picture, int width, int height);
} // namespace Linkora::OutsidePicture
