#pragma once

#include "ui/toolkit/ReachableUnderBoxes.h"
#include "ui/toolkit/SkinnedButtons.h"

#include <functional>

namespace Linkora
{
/**
    The set-up screen's click target over the word mark in the window's header. A click with
    the left button opens the set-up menu (the button's listeners hear it); a right click is
    the header's, as anywhere else on the header: it opens the program's menu, also while a
    box runs over the window (the first-use pictures), so Report and Quit stay within reach.
    Message thread.
*/
class ImprintMenuHotSpot : public InvisibleButton, public ReachableUnderBoxes
{
public:
    /** `openProgramMenu` opens the program's menu (the window's own). */
    explicit ImprintMenuHotSpot (std::function<void()> openProgramMenu);

    bool takesPressUnderBox (juce::Point<int> position, const juce::ModifierKeys& buttons) const override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::function<void()> m_openProgramMenu;
};
} // namespace Linkora
