#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    One image drawn at its top-left corner. Given a fixed width, an embedded image set by name
    is scaled to that width (keeping its proportions); otherwise the component takes the
    image's own size. No image: 0 x 0. Message thread.
*/
class ImageComponent : public juce::Component
{
public:
    /** Shows the image; its width becomes the fixed width of later setImage calls. */
    explicit ImageComponent (const juce::Image& image);
    ~ImageComponent() override;

    /** Shows an embedded image by resource name; null or unknown leaves the component empty. */
    void setImage (const char* resourceName);
    /** Shows the image as it is; an invalid image leaves the component empty. */
    void setImageObject (const juce::Image& image);

    const juce::Image& getImage() const { return m_image; }
    int getFixedWidth() const { return m_fixedWidth; }
    void setFixedWidth (int width) { m_fixedWidth = width; }

    void paint (juce::Graphics& g) override;

private:
    int m_fixedWidth = 0;
    juce::Image m_image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageComponent)
};
} // namespace Linkora
