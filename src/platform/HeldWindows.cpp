// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "HeldWindows.h"
#include "ToolkitDisplay.h"
#include "WindowManagerState.h"

#include <algorithm>
#include <vector>

namespace Linkora::Platform
{
namespace
{
std::vector<::Window> held, guarded;
std::function<void (void*)> iconifiedMapHandler;
juce::X11Symbols::XMapWindow toolkitMap = nullptr;

::Window windowOf (void* handle) { return (::Window) (juce::pointer_sized_uint) handle; }

bool contains (const std::vector<::Window>& windows, ::Window window)
{
    return std::find (windows.begin(), windows.end(), window) != windows.end();
}

bool isHeld (::Window window) { return contains (held, window); }

void remove (std::vector<::Window>& windows, ::Window window)
{
    windows.erase (std::remove (windows.begin(), windows.end(), window), windows.end());
}

/** The toolkit's every map of a window goes through here once a window has been held or guarded. */
void mapUnlessHeld (::Display* display, ::Window window)
{
    if (isHeld (window))
        return;
    if (contains (guarded, window) && isIconifiedByWindowManager (display, window))
    {
        juce::MessageManager::callAsync ([window] {
            if (iconifiedMapHandler)
                iconifiedMapHandler ((void*) (juce::pointer_sized_uint) window);
        });
        return;
    }
    toolkitMap (display, window);
}

void filterToolkitMaps()
{
    auto* symbols = juce::X11Symbols::getInstance();
    if (toolkitMap == nullptr && symbols->xMapWindow != &mapUnlessHeld)
    {
        toolkitMap = symbols->xMapWindow;
        symbols->xMapWindow = &mapUnlessHeld;
    }
}

void setState (::Display* display, ::Window window, long state)
{
    const ::Atom wmState = ::XInternAtom (display, "WM_STATE", False);
    const long data[2] = { state, None };
    ::XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (data), 2);
}
} // namespace

void holdOffScreen (void* nativeWindow)
{
    ::Display* display = toolkitDisplay();
    const auto window = windowOf (nativeWindow);
    if (display == nullptr || window == 0)
        return;
    filterToolkitMaps();
    if (! isHeld (window))
        held.push_back (window);
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    // Unmapped, and the window manager told so even where it had iconified the window.
    ::XWithdrawWindow (display, window, DefaultScreen (display));
    setState (display, window, WithdrawnState);
    ::XFlush (display);
}

void showHeldWindow (void* nativeWindow, bool skipsTaskbar, bool staysAbove)
{
    ::Display* display = toolkitDisplay();
    const auto window = windowOf (nativeWindow);
    if (display == nullptr || ! isHeld (window))
        return;
    remove (held, window);
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const ::Atom netState = ::XInternAtom (display, "_NET_WM_STATE", False);
    std::vector<::Atom> states;
    if (skipsTaskbar)
        states.push_back (::XInternAtom (display, "_NET_WM_STATE_SKIP_TASKBAR", False));
    if (staysAbove)
        states.push_back (::XInternAtom (display, "_NET_WM_STATE_ABOVE", False));
    ::XChangeProperty (display, window, netState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (states.data()),
                       (int) states.size());
    ::XMapWindow (display, window);
    ::XFlush (display);
}

bool isHeldOffScreen (void* nativeWindow) { return isHeld (windowOf (nativeWindow)); }

void forgetHeldWindow (void* nativeWindow) { remove (held, windowOf (nativeWindow)); }

void guardIconifiedWindow (void* nativeWindow)
{
    const auto window = windowOf (nativeWindow);
    if (toolkitDisplay() == nullptr || window == 0 || contains (guarded, window))
        return;
    filterToolkitMaps();
    guarded.push_back (window);
}

void unguardWindow (void* nativeWindow) { remove (guarded, windowOf (nativeWindow)); }

void setIconifiedMapHandler (std::function<void (void*)> handler) { iconifiedMapHandler = std::move (handler); }
} // namespace Linkora::Platform
