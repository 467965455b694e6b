// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "SystemTray.h"
#include "ToolkitDisplay.h"
#include "ScreenSelections.h"

namespace Linkora::Platform
{
bool isSystemTrayPresent() { return isScreenSelectionOwned ("_NET_SYSTEM_TRAY_S"); }

void setTrayIconMinimumSize (void* nativeWindow, int width, int height)
{
    ::Display* display = toolkitDisplay();
    if (display == nullptr || nativeWindow == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
    if (auto* hints = ::XAllocSizeHints())
    {
        // Keep whatever the toolkit set (its position and size) and add the minimum: a host
        // that docked the icon already looks again when the property changes.
        long supplied = 0;
        ::XGetWMNormalHints (display, window, hints, &supplied);
        hints->flags |= PMinSize | PBaseSize;
        hints->min_width = hints->base_width = width;
        hints->min_height = hints->base_height = height;
        ::XSetWMNormalHints (display, window, hints);
        ::XFree (hints);
        ::XFlush (display);
    }
}

bool isTrayIconSmallerThan (void* nativeWindow, int width, int height)
{
    ::Display* display = toolkitDisplay();
    if (display == nullptr || nativeWindow == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int actualWidth = 0, actualHeight = 0, border = 0, depth = 0;
    if (::XGetGeometry (display, (::Window) (juce::pointer_sized_uint) nativeWindow, &root, &x, &y, &actualWidth,
                        &actualHeight, &border, &depth) == 0)
        return false;
    return (int) actualWidth < width || (int) actualHeight < height;
}
} // namespace Linkora::Platform
