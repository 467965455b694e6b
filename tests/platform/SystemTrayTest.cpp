// JUCE's X window system, to check that it has not connected yet; it brings Xlib's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/SystemTray.h"
#include "TestXServer.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace Linkora::Platform
{
namespace
{
using Test::TestXServer;

/** Another client on the test server that takes and gives up selections, as a tray would. */
class SelectionOwner
{
public:
    explicit SelectionOwner (const std::string& displayName) : m_display (::XOpenDisplay (displayName.c_str()))
    {
        if (m_display != nullptr)
            m_window = ::XCreateSimpleWindow (m_display, DefaultRootWindow (m_display), 0, 0, 1, 1, 0, 0, 0);
    }

    ~SelectionOwner()
    {
        if (m_display != nullptr)
            ::XCloseDisplay (m_display);
    }

    bool isOpen() const { return m_display != nullptr; }

    void own (const char* selection, bool owned)
    {
        const ::Atom atom = ::XInternAtom (m_display, selection, False);
        ::XSetSelectionOwner (m_display, atom, owned ? m_window : None, CurrentTime);
        ::XSync (m_display, False);
    }

private:
    ::Display* m_display = nullptr;
    ::Window m_window = None;
};

TEST (SystemTray, PresentExactlyWhileTheScreensTraySelectionHasAnOwner)
{
    const std::string& displayName = TestXServer::displayName();
    ASSERT_FALSE (displayName.empty()) << "Xvfb did not start";
    ASSERT_EQ (juce::XWindowSystem::getInstanceWithoutCreating(), nullptr)
        << "JUCE opened its display before this test could point it at the test server";
    ::setenv ("DISPLAY", displayName.c_str(), 1);

    // Before any client named the selection, its atom does not even exist.
    EXPECT_FALSE (isSystemTrayPresent());

    SelectionOwner other (displayName);
    ASSERT_TRUE (other.isOpen());
    struct Step
    {
        const char* selection;
        bool owned;
        bool present;
    };
    const Step steps[] = {
        { "_NET_SYSTEM_TRAY_S1", true, false },  // another screen's tray
        { "_NET_SYSTEM_TRAY_S0", true, true },
        { "_NET_SYSTEM_TRAY_S0", false, false },  // the tray went away
        { "_NET_SYSTEM_TRAY_S0", true, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (std::string (step.selection) + (step.owned ? " owned" : " released"));
        other.own (step.selection, step.owned);
        EXPECT_EQ (isSystemTrayPresent(), step.present);
    }
}
} // namespace
} // namespace Linkora::Platform
