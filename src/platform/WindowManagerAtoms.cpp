// The X headers come with JUCE's own view of the connection; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowManagerAtoms.h"

#include <iterator>

namespace Linkora::Platform
{
namespace
{
// The names the toolkit looks up only if they exist, when it connects or makes a window,
// that a window manager of today's conventions (ICCCM, EWMH, the decoration hints) reads
// and writes. Older desktops' own hints are left out: created, the toolkit would write them
// to every window, and where no such desktop runs they would only replace the window type.
const char* const windowManagerNames[] = {
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_CLOSE",
    "_MOTIF_WM_HINTS",
};
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    m_display = ::XOpenDisplay (nullptr);
    if (m_display == nullptr)
        return;
    constexpr int count = (int) std::size (windowManagerNames);
    ::Atom atoms[count] {};
    ::XInternAtoms (m_display, const_cast<char**> (windowManagerNames), count, False, atoms);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (m_display != nullptr)
        ::XCloseDisplay (m_display);
}
} // namespace Linkora::Platform
