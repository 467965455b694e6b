// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "LostWindows.h"
#include "ToolkitDisplay.h"
#include "WindowManagerState.h"

namespace Linkora::Platform
{
bool putLostWindowOnScreen (void* nativeWindow, int x, int y, int width, int height)
{
    auto* connection = toolkitDisplay();
    if (connection == nullptr || nativeWindow == nullptr || width <= 0 || height <= 0)
        return false;
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes {};
    if (::XGetWindowAttributes (connection, window, &attributes) == 0)
        return false;
    // An iconified window is unmapped on purpose: the window manager shows it again when asked.
    const bool unmapped = attributes.map_state == IsUnmapped && ! isIconifiedByWindowManager (connection, window);
    const bool otherSize = attributes.width != width || attributes.height != height;
    if (! unmapped && ! otherSize)
        return false;
    // The size first: a window manager takes the window up with the size it has when mapped.
    ::XMoveResizeWindow (connection, window, x, y, (unsigned int) width, (unsigned int) height);
    if (unmapped)
        ::XMapWindow (connection, window);
    ::XFlush (connection);
    return true;
}
} // namespace Linkora::Platform
