#pragma once

namespace Linkora
{
/**
    The tray menu's four flags, worked out in one place from where the main window stands:
    About while no box runs, Settings while the closed drawer can be opened, Restore while the
    window waits for a device with no box up, Report always. The window's pieces say what
    changed; every change sets all four items of the tray menu. Message thread.
*/
class TrayMenuFlags
{
public:
    struct Flags
    {
        bool settings = false;
        bool about = true;
        bool restore = false;
        bool report = true;
    };

    /** What the menu offers for a window with (or without) a box running, a drawer that the
        tray's Settings can (or cannot) open, and a wait for a device (or none). */
    static Flags compute (bool boxOpen, bool drawerCanOpen, bool waitingForDevice);

    /** Sets the tray menu's items to the flags of the window as it stands. */
    TrayMenuFlags();

    void setBoxOpen (bool open);
    void setDrawerCanOpen (bool canOpen);
    /** The window waits with no device (the escape hatch may be asked for), or no longer:
        the state moved on, a box closed over a device, or the escape hatch was asked for. */
    void setWaitingForDevice (bool waiting);

    Flags getFlags() const { return compute (m_boxOpen, m_drawerCanOpen, m_waitingForDevice); }

private:
    void show() const;

    bool m_boxOpen = false, m_drawerCanOpen = false, m_waitingForDevice = false;
};
} // namespace Linkora
