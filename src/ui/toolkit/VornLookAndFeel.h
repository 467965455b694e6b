#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/** The program's look and feel; the application object owns one and makes it the default. */
class VornLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VornLookAndFeel();

    static const juce::Colour accent;       // (211, 80, 13)
    static const juce::Colour panel;        // (233, 233, 233)
    static const juce::Colour paper;        // (251, 251, 250)
    static const juce::Colour border;       // (190, 190, 190)
    static const juce::Colour highlight;    // (204, 239, 255)
    static const juce::Colour divider;      // (197, 197, 197)
    static const juce::Colour white;        // (255, 255, 255)
    static const juce::Colour lightPanel;   // (238, 238, 238)
    static const juce::Colour nearBlack;    // (1, 1, 1)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornLookAndFeel)
};
} // namespace Linkora
