#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class AutowrapLabel;
class ImageComponent;

/** One piece of care advice on the tour: a picture centred over a wrapped text. */
class CareContainer : public juce::Component
{
public:
    CareContainer (const char* image, const juce::String& text, int imageTop);
    ~CareContainer() override;

    static constexpr int textTop = 95;
    static constexpr int textWidth = 220;
    static constexpr int textHeight = 145;

private:
    std::unique_ptr<ImageComponent> m_image;
    std::unique_ptr<AutowrapLabel> m_text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CareContainer)
};
} // namespace Linkora
