// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowManagerState.h"

namespace Linkora::Platform
{
bool isIconifiedByWindowManager (::Display* display, unsigned long window)
{
    const ::Atom wmState = ::XInternAtom (display, "WM_STATE", False);
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    if (::XGetWindowProperty (display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) == Success
        && data != nullptr && format == 32 && count > 0)
        iconic = reinterpret_cast<const long*> (data)[0] == IconicState;
    if (data != nullptr)
        ::XFree (data);
    return iconic;
}
} // namespace Linkora::Platform
