#pragma once

#include <memory>

namespace juce
{
class Image;
}

namespace Linkora::Platform
{
/**
    The window that a desktop's tray host embeds as the program's tray icon, docked the way
    those hosts expect (the freedesktop system-tray and XEmbed conventions): the window says
    it wants to be shown (the XEmbed "mapped" flag) before it asks the host to dock it, and
    only the host ever maps it, inside its own window. It is never mapped as a top-level
    window: a window manager would take it for an ordinary window, and a host that waits for
    the flag would show nothing.

    The dock owns a connection of its own to the display, so that it hears the host's
    announcements on the root window, the host's end and what the host does with the window,
    as they come and with no polling: nothing wakes the program while nothing changes. A host
    that starts after the program, or restarts, gets the icon again; a window given back by a
    host that went away is taken off the screen at once. A run of the host's announcements
    asks it once, and only a host other than the one that holds the icon.

    The dock draws the icon's picture itself, over the host's background, when the server
    says the window needs it, and hears the presses on it, and the pointer's coming and
    going, on the same connection. A host that
    names a visual with alpha for its icons (`_NET_SYSTEM_TRAY_VISUAL`) gets the icon in that
    visual, its picture as the window's background, and blends it over its panel itself. A toolkit
    window would do the same at the cost of its frame timer, which wakes the program many
    times a second for as long as the window exists, also while the icon is the only thing
    of the program on the screen. Message thread.
*/
class TrayIconDock
{
public:
    /** What the dock tells its owner, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The host gave the icon's window this size, in the display's pixels. */
        virtual void trayIconResized (int width, int height) = 0;
        /** A host docked the icon (`true`), or the host that held it went away (`false`). */
        virtual void trayHostChanged (bool docked) = 0;
        /** A mouse button went down on the icon: the menu button (`true`) or another one.
            The wheel's steps are no presses. */
        virtual void trayIconPressed (bool menuButton) = 0;
        /** The pointer came over the icon (`true`) or left it. */
        virtual void trayIconHovered (bool over) = 0;
        /** The dock's own connection to the display was lost while the display lives on (a
            client killed the icon's window and the connection with it): the icon is gone, and
            only a new dock shows it again. Called from the message loop; the dock may be
            destroyed only after this has returned. */
        virtual void trayIconLost() = 0;
    };

    /** Opens the dock's connection and window (`width` x `height`, asked of the host as its
        smallest size, named `name` for the desktop); the first picture shown asks the screen's
        tray host, if there is one, to dock it. Without a display the dock is closed and shows
        nothing. */
    TrayIconDock (Listener& listener, int width, int height, const char* name);
    ~TrayIconDock();

    /** Whether the dock has its connection and window. */
    bool isOpen() const;

    /** The picture the icon shows from now on (premultiplied ARGB, ideally of the window's
        size; a smaller one is centred, and its transparent parts show the host's background).
        The first one docks the icon. */
    void showPicture (const juce::Image& picture);

    /** Whether a tray host owns the screen's tray now. */
    bool hasHost() const;

    /** Whether the icon is really on the screen now: embedded in a host, viewable, and at
        least partly inside the screen (a host may keep an icon in a holder far off it). Asks
        the display server, so it is as true as the moment it is asked. */
    bool isIconOnScreen() const;

private:
    class Connection;
    std::unique_ptr<Connection> m_connection;
};
} // namespace Linkora::Platform
