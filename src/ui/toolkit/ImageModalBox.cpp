/*
 * Paints one image as the whole content of a modal box and sizes the box to it, leaving texts
 * empty.
 */
#include "ImageModalBox.h"

namespace Linkora
{
ImageModalBox::ImageModalBox (const juce::Image& image, const juce::String& buttonText, juce::Component* owner)
    : ModalBox ({}, {}, buttonText, owner, true), m_image (image)
{
    setSize (image.getWidth(), image.getHeight());
}

void ImageModalBox::paintContent (juce::Graphics& g)
{
    g.drawImageAt (m_image, 0, 0);
}
} // namespace Linkora
