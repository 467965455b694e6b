// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "DisplayConnection.h"
#include "WindowManagerAtoms.h"

#include <atomic>

namespace Linkora::Platform
{
namespace
{
std::atomic<bool> connectionLost { false };
std::atomic<::Display*> watchedDisplay { nullptr };
std::function<void()> lostAction;  // set on the message thread before any handler can run

int onIOError (::Display* display)
{
    // Xlib has one handler for all of the process's connections: another one lost (the tray
    // icon's own, say) ends only its own work, through its own exit handler.
    if (display != watchedDisplay.load())
        return 0;
    // Only the first notice counts: Xlib may report the same loss from more than one call.
    if (! connectionLost.exchange (true) && lostAction)
        lostAction();
    return 0;
}

// Called by Xlib after the I/O error handler instead of exit(): returning lets the call
// that noticed the loss return, and the connection is marked dead for every later call.
void onIOErrorExit (::Display*, void*)
{
}
} // namespace

bool watchDisplayConnection (std::function<void()> onLost)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    lostAction = std::move (onLost);
    watchedDisplay = display;
    // JUCE installed its own I/O error handler when it opened the connection (it only stops
    // the message loop and leaves Xlib to exit); ours replaces it and must come after it.
    ::XSetIOErrorHandler (onIOError);
    ::XSetIOErrorExitHandler (display, onIOErrorExit, nullptr);
    return true;
}

void openDisplayConnection()
{
    // The toolkit looks the window manager's names up only as it connects: they must exist by
    // then, also where the window manager starts after the program.
    const WindowManagerAtoms names;
    juce::XWindowSystem::getInstance();
}

bool isDisplayConnectionLost()
{
    return connectionLost.load();
}
} // namespace Linkora::Platform
