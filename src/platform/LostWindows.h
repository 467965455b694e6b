#pragma once

namespace Linkora::Platform
{
/**
    Puts a top-level window that the toolkit holds shown back on the screen at its place and
    size (physical pixels, on the root) where the server has it unmapped, and no window manager
    iconified it, or at another size. A window manager that took the window's map and size
    requests and never carried them out leaves it so, and the toolkit, which thinks it shown,
    never asks again: the requests go out once more, for the window manager there now.
    True when they had to. Nothing without a display. Message thread.
*/
bool putLostWindowOnScreen (void* nativeWindow, int x, int y, int width, int height);
} // namespace Linkora::Platform
