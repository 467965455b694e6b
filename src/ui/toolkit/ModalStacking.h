#pragma once

#include <functional>

namespace juce
{
class Component;
}

namespace Linkora
{
/**
    Keeps the open modal windows stacked as they run: the one that runs last on top, each
    one it runs over right under it, every box with its shadow. The toolkit restacks them
    itself whenever a popup menu closes or a press lands outside the top box, and on X11 its
    "put this one behind that one" does the opposite, so a box that opened over another
    (the error report over the restore prompt) ended up under it, out of reach of the mouse
    and the keyboard while still the one that takes them. A box the toolkit brings forward
    asks for the order to be set right once the toolkit is done. Message thread.
*/
class ModalStacking
{
public:
    /** Sets the order right once the message being handled is done (the toolkit's own
        restacking runs on after it brings the top box forward). Several asks make one. */
    static void restackSoon();

    /** Sets the order right now. */
    static void restack();

    /** Takes the open boxes' windows (each with its shadow) off the screen, or puts those
        back and stacks the boxes again. Only the native windows go: the toolkit ends a modal
        loop with result 0 as soon as its component stops showing, and a box that the user has
        not answered must still be waiting when its window comes back. Until they are put back,
        the toolkit cannot map them (it would as it brings boxes forward, when a box opens or
        ends meanwhile); a box opened meanwhile shows as usual. */
    static void setOpenBoxesOnScreen (bool onScreen);

    /** The window the boxes belong to left the desktop: the boxes' native windows (and their
        shadows') go too, for as long as it is away, and come back with
        setOpenBoxesOnScreen (true). A window that only stays off the screen keeps the
        toolkit's frame timer running at the display's rate, so a box left open all day kept
        the program awake a hundred times a second in the tray. The boxes stay modal and
        still wait for their answer; one that ends meanwhile ends as usual. */
    static void takeOpenBoxesOffDesktop();

    /** The window manager iconified a box by itself (its task-bar entry, its own iconify):
        that is a minimise of the whole window, never an answer. The box leaves the screen at
        once and the minimise handler puts the rest away. */
    static void boxMinimised (juce::Component& box);

    /** What minimises the window the boxes belong to (the main window sets it). */
    static void setMinimiseHandler (std::function<void()> handler);

    /** A box is going: the windows held off the screen for it, and for any window gone
        already, are let go. */
    static void forgetWindowsOf (const juce::Component& box);
};
} // namespace Linkora
