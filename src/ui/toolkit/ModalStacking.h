#pragma once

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
        a restack keeps them off the screen (the toolkit maps a window as it brings boxes
        forward); a box opened meanwhile shows as usual. */
    static void setOpenBoxesOnScreen (bool onScreen);
};
} // namespace Linkora
