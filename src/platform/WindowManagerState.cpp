// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowManagerState.h"

namespace Linkora::Platform
{
namespace
{
/** The state the window manager wrote in WM_STATE; -1 when there is none. */
long windowManagerState (::Display* display, unsigned long window)
{
    const ::Atom wmState = ::XInternAtom (display, "WM_STATE", False);
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = -1;
    if (::XGetWindowProperty (display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) == Success
        && data != nullptr && format == 32 && count > 0)
        state = reinterpret_cast<const long*> (data)[0];
    if (data != nullptr)
        ::XFree (data);
    return state;
}
} // namespace

bool isIconifiedByWindowManager (::Display* display, unsigned long window)
{
    return windowManagerState (display, window) == IconicState;
}

bool isShownByWindowManager (::Display* display, unsigned long window)
{
    return windowManagerState (display, window) == NormalState;
}
} // namespace Linkora::Platform
