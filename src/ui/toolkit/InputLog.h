#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    Logs, at debug level, each mouse button pressed on one of the program's windows and
    each key that reaches a popup menu or list, with the component's kind and name: whoever
    drives the program (a test walk) tells an input that the program took and did nothing
    with, a fault, from one that never reached it. Keys elsewhere are left out: they may be
    a PIN typed into a field. Message thread only.
*/
class InputLog : private juce::MouseListener, private juce::KeyListener
{
public:
    /** Logs the presses on this window and everything in it (the main window, a box, a
        menu). Window by window: a listener of the whole desktop would have the toolkit ask
        the server for the pointer ten times a second for as long as the program runs. The
        window may go first: the log stays. */
    static void logPressesOn (juce::Component& window);

    /** Logs the keys that reach this window (a popup menu's, as its look prepares it). The
        window may go first: the log stays. */
    static void logKeysOf (juce::Component& window);

private:
    InputLog() = default;
    static InputLog& instance();

    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    JUCE_DECLARE_NON_COPYABLE (InputLog)
};
} // namespace Linkora
