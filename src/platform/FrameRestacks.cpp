// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "FrameRestacks.h"

#include <unordered_map>

namespace Linkora::Platform
{
namespace
{
juce::X11Symbols::XNextEvent toolkitNextEvent = nullptr;

// Where each window that the toolkit hears of without it being one of its own (a window
// manager's frame around one) last stood, in its parent.
std::unordered_map<::Window, juce::Rectangle<int>> frameGeometry;

bool isToolkitWindow (::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            peer != nullptr && (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() == window)
            return true;
    return false;
}

/** The frame's place and size as a toolkit window is put into it: the window manager
    raises the frame on the first click without ever having moved it. */
void rememberFrameOf (::Display* display, const ::XReparentEvent& reparent)
{
    if (reparent.parent == DefaultRootWindow (display) || ! isToolkitWindow (reparent.window))
        return;
    ::Window root = None;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (::XGetGeometry (display, reparent.parent, &root, &x, &y, &width, &height, &border, &depth) != 0)
        frameGeometry[reparent.parent] = { x, y, (int) width, (int) height };
}

int nextEventKeepingMenus (::Display* display, ::XEvent* event)
{
    const int result = toolkitNextEvent (display, event);
    if (event->type == ReparentNotify)
    {
        rememberFrameOf (display, event->xreparent);
        return result;
    }
    if (event->type == DestroyNotify)
    {
        frameGeometry.erase (event->xdestroywindow.window);
        return result;
    }
    // The toolkit hears of every window on the root (the frames among them) through the root.
    if (event->type != ConfigureNotify || isToolkitWindow (event->xconfigure.window))
        return result;
    const auto& notice = event->xconfigure;
    const juce::Rectangle<int> geometry (notice.x, notice.y, notice.width, notice.height);
    const auto known = frameGeometry.find (notice.window);
    const bool restackedOnly = known != frameGeometry.end() && known->second == geometry;
    frameGeometry[notice.window] = geometry;
    if (restackedOnly)
        event->xany.window = None;
    return result;
}
} // namespace

void keepMenusThroughFrameRestacks()
{
    auto* symbols = juce::X11Symbols::getInstance();
    if (toolkitNextEvent != nullptr || symbols->xNextEvent == &nextEventKeepingMenus)
        return;
    toolkitNextEvent = symbols->xNextEvent;
    symbols->xNextEvent = &nextEventKeepingMenus;
}
} // namespace Linkora::Platform
