#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A tour page's round arrow button: one embedded image while up, one while the mouse is
    over it and one while pressed; as large as its up image. Message thread.
*/
class TourButton : public juce::Button
{
public:
    TourButton (const juce::String& name, const char* upImage, const char* downImage, const char* overImage);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    juce::Image m_up, m_down, m_over;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TourButton)
};
} // namespace Linkora
