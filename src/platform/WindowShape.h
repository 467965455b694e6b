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

/** Whether a compositing manager draws the screen (an owner of the screen's
    "_NET_WM_CM_S<n>" selection). The toolkit reports semi-transparent windows as usable
    either way, but only then do a window's transparent pixels show what lies behind it.
    False without a display. Message thread. */
bool isCompositing();

/** Whether a window may leave parts of itself unpainted (rounded corners, soft shadows) and
    have them show what lies behind: semi-transparent windows and a compositor. */
bool canBlendWindows();
} // namespace Linkora::Platform
