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
juce::X11Symbols::XGetWindowProperty toolkitGetProperty = nullptr;
juce::X11Symbols::XSendEvent toolkitSendEvent = nullptr;
::Atom wmStateAtom = None, activeWindowAtom = None;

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

/** Tells the handler, from the message loop, that a guarded window was found iconified. */
void reportIconified (::Window window)
{
    juce::MessageManager::callAsync ([window] {
        if (iconifiedMapHandler)
            iconifiedMapHandler ((void*) (juce::pointer_sized_uint) window);
    });
}

/** The toolkit's every map of a window goes through here once a window has been held or guarded. */
void mapUnlessHeld (::Display* display, ::Window window)
{
    if (isHeld (window))
        return;
    if (contains (guarded, window) && isIconifiedByWindowManager (display, window))
    {
        reportIconified (window);
        return;
    }
    toolkitMap (display, window);
}

/** The toolkit's every property read goes through here once a window has been held or guarded.
    The toolkit reads WM_STATE to tell whether a window is minimised, and ends a modal box that it
    finds iconified. Some window managers write "iconic" again after the program has withdrawn a
    box they iconified, so the toolkit could find it so at any later move of the box: it reads a
    guarded window as never iconified, and the handler hears of the iconify instead. */
int readPropertyOfOpenBox (::Display* display, ::Window window, ::Atom property, long offset, long length, Bool remove,
                           ::Atom type, ::Atom* actualType, int* actualFormat, unsigned long* count, unsigned long* after,
                           unsigned char** data)
{
    const int status = toolkitGetProperty (display, window, property, offset, length, remove, type, actualType, actualFormat,
                                           count, after, data);
    if (status == Success && property == wmStateAtom && wmStateAtom != None && contains (guarded, window)
        && *actualType == wmStateAtom && *actualFormat == 32 && *count > 0 && *data != nullptr)
    {
        auto* state = reinterpret_cast<long*> (*data);
        if (state[0] == IconicState)
        {
            state[0] = NormalState;
            reportIconified (window);
        }
    }
    return status;
}

/** The toolkit's every event sent goes through here once a window has been held or guarded. It
    asks the window manager to activate the top box as it brings the boxes forward (the window
    they block gaining the focus), and a window manager that still keeps a held box iconified
    shows it again for that: a held window is not activated. */
Status sendUnlessActivatingHeld (::Display* display, ::Window destination, Bool propagate, long mask, XEvent* event)
{
    if (event != nullptr && event->type == ClientMessage && activeWindowAtom != None
        && event->xclient.message_type == activeWindowAtom && isHeld (event->xclient.window))
        return 1;
    return toolkitSendEvent (display, destination, propagate, mask, event);
}

void filterToolkitCalls (::Display* display)
{
    auto* symbols = juce::X11Symbols::getInstance();
    if (toolkitMap == nullptr && symbols->xMapWindow != &mapUnlessHeld)
    {
        toolkitMap = symbols->xMapWindow;
        symbols->xMapWindow = &mapUnlessHeld;
    }
    if (toolkitGetProperty == nullptr && symbols->xGetWindowProperty != &readPropertyOfOpenBox)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            wmStateAtom = ::XInternAtom (display, "WM_STATE", False);
        }
        toolkitGetProperty = symbols->xGetWindowProperty;
        symbols->xGetWindowProperty = &readPropertyOfOpenBox;
    }
    if (toolkitSendEvent == nullptr && symbols->xSendEvent != &sendUnlessActivatingHeld)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            activeWindowAtom = ::XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
        }
        toolkitSendEvent = symbols->xSendEvent;
        symbols->xSendEvent = &sendUnlessActivatingHeld;
    }
}

void setState (::Display* display, ::Window window, long state)
{
    const ::Atom wmState = ::XInternAtom (display, "WM_STATE", False);
    const long data[2] = { state, None };
    ::XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (data), 2);
}
/** Unmapped, and the window manager told so even where it had iconified the window. */
void withdraw (::Display* display, ::Window window)
{
    ::XWithdrawWindow (display, window, DefaultScreen (display));
    setState (display, window, WithdrawnState);
    ::XFlush (display);
}
} // namespace

void holdOffScreen (void* nativeWindow)
{
    ::Display* display = toolkitDisplay();
    const auto window = windowOf (nativeWindow);
    if (display == nullptr || window == 0)
        return;
    filterToolkitCalls (display);
    if (! isHeld (window))
        held.push_back (window);
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    withdraw (display, window);
}

void withdrawAgainIfShown (void* nativeWindow)
{
    ::Display* display = toolkitDisplay();
    const auto window = windowOf (nativeWindow);
    if (display == nullptr || ! isHeld (window))
        return;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    if (isShownByWindowManager (display, window))
        withdraw (display, window);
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
    // Withdrawn until the window manager maps it: some write "iconic" again after the window was
    // withdrawn, and the box would read as iconified once more (and take the window away again)
    // in the moment before the window manager shows it.
    setState (display, window, WithdrawnState);
    ::XMapWindow (display, window);
    ::XFlush (display);
}

bool isHeldOffScreen (void* nativeWindow) { return isHeld (windowOf (nativeWindow)); }

void forgetHeldWindow (void* nativeWindow) { remove (held, windowOf (nativeWindow)); }

void guardIconifiedWindow (void* nativeWindow)
{
    ::Display* display = toolkitDisplay();
    const auto window = windowOf (nativeWindow);
    if (display == nullptr || window == 0 || contains (guarded, window))
        return;
    filterToolkitCalls (display);
    guarded.push_back (window);
}

void unguardWindow (void* nativeWindow) { remove (guarded, windowOf (nativeWindow)); }

bool isIconifiedByWindowManagerNow (void* nativeWindow)
{
    ::Display* display = toolkitDisplay();
    const auto window = windowOf (nativeWindow);
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    return isIconifiedByWindowManager (display, window);
}

void setIconifiedMapHandler (std::function<void (void*)> handler) { iconifiedMapHandler = std::move (handler); }
} // namespace Linkora::Platform
