#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/** The set-up screen's small menu: grey text on white in the wristband's font. */
class ImprintMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ImprintMenuLookAndFeel();

    juce::Font getPopupMenuFont() override;
};
} // namespace Linkora
