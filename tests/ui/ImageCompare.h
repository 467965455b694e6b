#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Linkora::Test
{
/** True when both images are valid, of one size and equal in every pixel. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace Linkora::Test
