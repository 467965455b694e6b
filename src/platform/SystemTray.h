#pragma once

namespace Linkora::Platform
{
/**
    Whether the desktop has a system tray that can hold a tray icon. On X11 a tray exists while
    some client owns the selection "_NET_SYSTEM_TRAY_S<screen>" of the default screen. Without
    one, a tray icon's window is never shown anywhere but still costs the program a window and
    its repaint timer. Message thread; false when there is no X display.
*/
bool isSystemTrayPresent();

/**
    Tells the tray host the smallest size a docked icon's window needs. Tray hosts that size an
    icon by what it asks for read the window's minimum size, which the toolkit's own size hints
    leave out once the window is placed: without this such a host gives the icon one pixel.
    `nativeWindow` is the icon component's native window handle. Message thread.
*/
void setTrayIconMinimumSize (void* nativeWindow, int width, int height);

/** Whether the tray host gave a docked icon's window less than that size (the toolkit's own
    idea of the size lags behind the host's). False without a display. Message thread. */
bool isTrayIconSmallerThan (void* nativeWindow, int width, int height);
} // namespace Linkora::Platform
