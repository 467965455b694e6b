#pragma once

#include "ModalBox.h"

namespace Linkora
{
/**
    A modal box that is one image, sized to it, with one button (ModalResult::rightmostButton)
    over it; it watches the device list (ModalResult::deviceListChanged). Message thread only.
*/
class ImageModalBox : public ModalBox
{
public:
    ImageModalBox (const juce::Image& image, const juce::String& buttonText, juce::Component* owner);

    const juce::Image& getImage() const { return m_image; }

    void paintContent (juce::Graphics& g) override;

private:
    juce::Image m_image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageModalBox)
};
} // namespace Linkora
