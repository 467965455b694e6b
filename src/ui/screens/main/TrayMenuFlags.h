#pragma once

namespace Linkora
{
/**
    The tray menu's four flags, worked out in one place from where the main window stands:
    About while no box runs, Settings while the closed drawer can be opened, Restore while the
    window waits for a device with no box up and the program still answers Restore, Report
    always. The window's pieces say what changed; every change sets all four items of the tray
    menu. Message thread.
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

    /** Where the window stands, as far as the menu is concerned. */
    struct Situation
    {
        bool boxOpen = false;
        /** The closed drawer can be opened by the tray's Settings. */
        bool drawerCanOpen = false;
        /** The window waits with no device attached. */
        bool waitingForDevice = false;
        /** The program has taken a device up and answers Restore no more. */
        bool restoreWithdrawn = false;
    };

    /** What the menu offers for the window in that situation. */
    static Flags compute (const Situation& situation);

    /** Sets the tray menu's items to the flags of the window as it stands. */
    TrayMenuFlags();

    void setBoxOpen (bool open);
    void setDrawerCanOpen (bool canOpen);
    /** The window waits with no device, or no longer (the state moved on, a box closed over
        a device). */
    void setWaitingForDevice (bool waiting);
    /** Takes Restore off for the rest of the run: once the program has taken a device up it
        ignores a request for the escape hatch, so no later wait for a device offers it again. */
    void withdrawRestore();

    Flags getFlags() const { return compute (m_situation); }

private:
    void show() const;

    Situation m_situation;
};
} // namespace Linkora
