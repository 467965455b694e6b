// JUCE's X window system, to check that it has not connected yet; it brings Xlib's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/SystemTray.h"

#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Linkora::Platform
{
namespace
{
/**
    An X server of the tests' own, so that no desktop's tray decides the outcome. Started once,
    before JUCE opens its connection (it connects to $DISPLAY on first use), and ended only at
    static destruction: JUCE closes its connection when the test program leaves main(), and
    closing a connection to a server that is gone ends the process.
*/
class TestXServer
{
public:
    static const std::string& displayName()
    {
        static TestXServer server;
        return server.m_name;
    }

private:
    TestXServer()
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::close (fds[0]);
            // Xvfb reports each display number it finds taken; the tests' output needs none of it.
            const int quiet = ::open ("/dev/null", O_WRONLY);
            if (quiet >= 0)
                ::dup2 (quiet, STDERR_FILENO);
            const std::string fd = std::to_string (fds[1]);
            ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                      static_cast<char*> (nullptr));
            ::_exit (127);
        }
        ::close (fds[1]);
        char number[16] = {};
        ssize_t got = 0;
        while (m_pid > 0 && got < static_cast<ssize_t> (sizeof number - 1))
        {
            const ssize_t n = ::read (fds[0], number + got, sizeof number - 1 - static_cast<size_t> (got));
            if (n <= 0 || number[got + n - 1] == '\n')
            {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        ::close (fds[0]);
        if (got > 0)
            m_name = ":" + std::string (number, static_cast<size_t> (got - 1));
    }

    ~TestXServer()
    {
        if (m_pid > 0)
        {
            ::kill (m_pid, SIGTERM);
            ::waitpid (m_pid, nullptr, 0);
        }
    }

    pid_t m_pid = -1;
    std::string m_name;
};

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
