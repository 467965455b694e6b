#pragma once

typedef struct _XDisplay Display;

namespace Linkora::Platform
{
/**
    Makes sure the names through which windows and their window manager talk (WM_STATE,
    _NET_WM_STATE and its states, the window types, the protocols, the decoration hints)
    exist on the display before the toolkit connects.

    The toolkit looks those names up once, as it connects, and only as far as they exist
    already; a name that does not exist yet it never looks up again. Where the program starts
    before any window manager has run (a session whose window manager starts after it, a bare
    display), none of them exists: the toolkit then never reads a window's minimised state
    (a minimise went unnoticed), never writes a box's "not in the task bar" state nor a
    window's type and decorations, and a window manager that comes later finds none of it.
    Created first, they are there for the toolkit whenever a window manager comes.

    Lives while the toolkit opens its connection: the display server forgets the names when
    its last client goes, so this connection is held until the toolkit's is open. Any thread,
    before anything else uses the display.
*/
class WindowManagerAtoms
{
public:
    /** Opens a connection of its own and creates the names; nothing without a display. */
    WindowManagerAtoms();
    /** Closes the connection. */
    ~WindowManagerAtoms();

    /** Whether the names were created (a display was there). */
    bool created() const { return m_display != nullptr; }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    ::Display* m_display = nullptr;
};
} // namespace Linkora::Platform
