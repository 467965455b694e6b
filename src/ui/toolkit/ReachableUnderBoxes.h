#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A component that still takes certain mouse presses while a modal box runs. The toolkit
    sends nothing outside the modal box, yet some ways out must stay open: the program's menu
    (Report, Quit) opens from the tray icon and the window's header whatever box is up.
    Every Modal asks its targets this before the toolkit would block them.
*/
class ReachableUnderBoxes
{
public:
    virtual ~ReachableUnderBoxes() = default;

    /** Whether a press with `buttons` at `position` (the component's own coordinates) goes to
        the component although a box runs. Hover and movement ask with no button down. */
    virtual bool takesPressUnderBox (juce::Point<int> position, const juce::ModifierKeys& buttons) const = 0;
};
} // namespace Linkora
