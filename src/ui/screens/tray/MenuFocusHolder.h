#pragma once

#include "ui/toolkit/ReachableUnderBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace Linkora
{
namespace Platform
{
class InputFocusLoan;
}

/**
    Gives the program the keyboard focus before its menu opens, and hands it back after. The
    toolkit closes a popup menu at once while none of the program's windows has the focus, as
    when the menu is opened from the tray icon with the window away, or over a window that
    another program holds the focus over. This small window, off the screen and never drawn,
    takes the focus; once it has it (or after a short bound, so that a display that never says
    so still gets its menu) `ready` is called, once. A box that is up does not count the focus
    coming here as the user reaching past it (which would raise the box and take the focus
    back): the holder is reachable under boxes. Keys the holder receives go to
    the open menu, as the toolkit sends every key to the component that blocks the others.
    Deleting the holder gives the focus back to the window that had it, if the focus is
    still here. Message thread.
*/
class MenuFocusHolder : public juce::Component, public ReachableUnderBoxes, private juce::Timer
{
public:
    explicit MenuFocusHolder (std::function<void()> ready);
    ~MenuFocusHolder() override;

    bool takesPressUnderBox (juce::Point<int>, const juce::ModifierKeys&) const override { return true; }

private:
    void timerCallback() override;
    void callReady();

    std::function<void()> m_ready;
    std::unique_ptr<Platform::InputFocusLoan> m_loan;
    juce::uint32 m_started = 0;

    static constexpr int pollMs = 10;
    static constexpr juce::uint32 longestWaitMs = 500;

    JUCE_DECLARE_NON_COPYABLE (MenuFocusHolder)
};
} // namespace Linkora
