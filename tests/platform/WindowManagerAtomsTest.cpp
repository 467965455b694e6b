// The toolkit's windows on a display where no window manager has run yet, as where the window
// manager starts after the program: the toolkit must still write and read what a window
// manager that comes later goes by.

// JUCE's X window system and its peers; it brings Xlib's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/DisplayConnection.h"
#include "TestXServer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace Linkora::Platform
{
namespace
{
using Test::TestXServer;

/** A client of the test's own on the test server, as a window manager is. */
class OtherClient
{
public:
    explicit OtherClient (const std::string& displayName) : m_display (::XOpenDisplay (displayName.c_str())) {}
    ~OtherClient()
    {
        if (m_display != nullptr)
            ::XCloseDisplay (m_display);
    }

    bool isOpen() const { return m_display != nullptr; }

    bool nameExists (const char* name) const { return ::XInternAtom (m_display, name, True) != None; }

    /** The names in the window's _NET_WM_STATE. */
    std::vector<std::string> netState (::Window window) const
    {
        std::vector<std::string> names;
        const ::Atom netState = ::XInternAtom (m_display, "_NET_WM_STATE", False);
        ::Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (::XGetWindowProperty (m_display, window, netState, 0, 32, False, XA_ATOM, &type, &format, &count, &after, &data)
                == Success
            && data != nullptr && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                if (char* name = ::XGetAtomName (m_display, reinterpret_cast<const ::Atom*> (data)[i]))
                {
                    names.emplace_back (name);
                    ::XFree (name);
                }
        if (data != nullptr)
            ::XFree (data);
        return names;
    }

    /** Marks the window iconified, as a window manager does when it minimises it. */
    void iconify (::Window window) const
    {
        const ::Atom wmState = ::XInternAtom (m_display, "WM_STATE", False);
        const long state[2] = { IconicState, None };
        ::XChangeProperty (m_display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (state), 2);
        ::XSync (m_display, False);
    }

private:
    ::Display* m_display = nullptr;
};

::Window windowOf (juce::Component& component)
{
    return (::Window) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
}

TEST (WindowManagerNames, TheToolkitWritesAndReadsTheWindowStatesWhereNoWindowManagerRanBeforeIt)
{
    const std::string& displayName = TestXServer::displayName();
    ASSERT_FALSE (displayName.empty()) << "Xvfb did not start";
    ASSERT_EQ (juce::XWindowSystem::getInstanceWithoutCreating(), nullptr)
        << "JUCE opened its display before this test could point it at the test server";
    ::setenv ("DISPLAY", displayName.c_str(), 1);
    OtherClient manager (displayName);
    ASSERT_TRUE (manager.isOpen());
    // What this test is about: no window manager has named its states on this display yet.
    ASSERT_FALSE (manager.nameExists ("WM_STATE"));
    ASSERT_FALSE (manager.nameExists ("_NET_WM_STATE"));

    openDisplayConnection();

    // A box keeps out of the task bar: a window manager that comes later must read that.
    juce::Component box;
    box.setSize (200, 100);
    box.addToDesktop (0);
    const auto states = manager.netState (windowOf (box));
    EXPECT_NE (std::find (states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end())
        << "the box's window does not say it stays out of the task bar";

    // A window that the window manager has minimised reads as minimised.
    juce::Component window;
    window.setSize (300, 200);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    manager.iconify (windowOf (window));
    EXPECT_TRUE (window.getPeer()->isMinimised()) << "a window the window manager minimised does not read as minimised";

    box.removeFromDesktop();
    window.removeFromDesktop();
}
} // namespace
} // namespace Linkora::Platform
