#pragma once

namespace Linkora::Platform
{
/**
    Gives a top-level window rounded corners by its shape, for desktops where no compositor
    draws transparency (a bare X server, many window managers): without it the transparent
    corners of a rounded window show as black squares. `nativeWindow` is the window's native
    handle; width and height its size in pixels. Nothing without a display or the X shape
    extension. Message thread.
*/
void setRoundedWindowShape (void* nativeWindow, int width, int height, int radius);

/**
    Gives a top-level window of the screen's default visual the screen's default colormap.
    The toolkit makes and installs a private colormap for every window it creates. With the
    default visual that colormap changes no colour, but it makes the screen one of several
    colormaps, and what reads such a screen back (a dump of the root window, a screenshot)
    takes each window as its whole rectangle, from the window itself: the corners that the
    window's shape leaves to the desktop come out black. The private colormap is freed.
    A window of another visual (a semi-transparent one) keeps its own. Nothing without a
    display. Message thread.
*/
void useScreenColormap (void* nativeWindow);

/** Whether a compositing manager draws the screen (an owner of the screen's
    "_NET_WM_CM_S<n>" selection): only then do a window's transparent pixels show what lies
    behind it. False without a display. Message thread. */
bool isCompositing();

/** Whether a window may leave parts of itself unpainted (rounded corners, soft shadows) and
    have them show what lies behind: a compositor, and a 32-bit visual for the toolkit to
    give semi-transparent windows. Message thread. */
bool canBlendWindows();
} // namespace Linkora::Platform
