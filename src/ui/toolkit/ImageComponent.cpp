/*
 * Holds one image and takes its size from it; both ways of setting an image end in setImageObject,
 * which keeps size and picture in step.
 */
#include "ImageComponent.h"

#include "core/ResourceRegistry.h"

namespace Linkora
{
ImageComponent::ImageComponent (const juce::Image& image) : m_fixedWidth (image.getWidth())
{
    setImageObject (image);
}

ImageComponent::~ImageComponent() = default;

void ImageComponent::setImage (const char* resourceName)
{
    juce::Image decoded;
    if (resourceName != nullptr && hasResource (resourceName))
        decoded = getResourceImage (resourceName);
    if (decoded.isValid() && m_fixedWidth >= 1)
    {
        // A fixed width of 200 makes a 400 x 300 image 150 high; very flat images keep at least
        // one row.
        const int height = (int) ((double) m_fixedWidth / decoded.getWidth() * decoded.getHeight());
        decoded = decoded.rescaled (m_fixedWidth, juce::jmax (1, height), juce::Graphics::mediumResamplingQuality);
    }
    setImageObject (decoded);
}

void ImageComponent::setImageObject (const juce::Image& image)
{
    m_image = image;
    setSize (image.isValid() ? image.getWidth() : 0, image.isValid() ? image.getHeight() : 0);
    // Needed when the new image has the old one's size, as setSize then changes nothing.
    repaint();
}

void ImageComponent::paint (juce::Graphics& g)
{
    if (m_image.isValid())
        g.drawImageAt (m_image, 0, 0);
}
} // namespace Linkora
