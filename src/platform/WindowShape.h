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
} // namespace Linkora::Platform
