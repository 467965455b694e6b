#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
/**
    The one place where the boxes get their dialog buttons: a button with the given
    caption, sized to it, that takes no keyboard focus (the boxes answer return and escape
    themselves). Every box of the toolkit asks here, so the kind of button they show is
    chosen in this function alone. Message thread.
*/
std::unique_ptr<juce::Button> createBoxButton (const juce::String& text);

/** The height of a box button. */
constexpr int boxButtonHeight = 30;
} // namespace Linkora
