/*
 * Renders a component with its children into a new ARGB image at a given scale, returning an
 * invalid image when there is nothing to draw or none could be made.
 */
#include "ComponentSnapshot.h"
#include "core/ImagePixels.h"

namespace Linkora::ComponentSnapshot
{
juce::Image take (juce::Component& component, float scale, const char* what)
{
    const int width = juce::roundToInt ((float) component.getWidth() * scale);
    const int height = juce::roundToInt ((float) component.getHeight() * scale);
    if (width <= 0 || height <= 0)
        return {};
    auto image = ImagePixels::make (juce::Image::ARGB, width, height, true, what);
    if (! image.isValid())
        return {};
    juce::Graphics g (image);
    if (scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));
    // Passing true ignores the component's own alpha, so a half-faded one is captured at full
    // strength.
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace Linkora::ComponentSnapshot
