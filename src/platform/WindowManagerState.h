#pragma once

typedef struct _XDisplay Display;

namespace Linkora::Platform
{
/** Whether the window manager has the window iconified now (its WM_STATE says so), read over
    `display`; false for a window it never managed or that is gone. Any connection's thread. */
bool isIconifiedByWindowManager (::Display* display, unsigned long window);

/** Whether the window manager shows the window in its normal state now (WM_STATE says so). */
bool isShownByWindowManager (::Display* display, unsigned long window);
} // namespace Linkora::Platform
