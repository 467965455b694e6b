#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace Linkora
{
class AppMenuListener;
class LinkoraTrayComponent;
class MenuFocusHolder;
class TrayIconMenuLookAndFeel;

/**
    The tray menu: its five items (About, Settings, Report, Restore, Quit), the four flags that
    enable the first four, and what each item does (the first four are the main window's, as
    its AppMenuListener; Quit ends the program). Owns the tray icon, whose right click opens
    the menu; the main window's header opens the same menu, for desktops that host no tray
    icons. Message thread.
*/
class TrayMenuController
{
public:
    static TrayMenuController* getInstance();
    static void deleteInstance();

    enum Item
    {
        settingsItem = 0,
        aboutItem,
        restoreItem,
        reportItem
    };

    /** The menu's item ids, in the menu's order. */
    enum MenuId
    {
        aboutId = 1,
        settingsId = 2,
        reportId = 3,
        restoreId = 4,
        quitId = 5
    };

    /** Sets an item's flag; a menu shown on the session bus is told when it changed. */
    void setItemEnabled (Item item, bool enabled);
    bool isItemEnabled (Item item) const { return m_enabled[item]; }

    /** Who performs About, Settings, Report and Restore (none: those items do nothing). */
    void setListener (AppMenuListener* listener) { m_listener = listener; }

    /** The menu as it stands now. */
    juce::PopupMenu buildMenu() const;
    /** Performs a chosen item (0: the menu was dismissed; ids beyond 5 do nothing). */
    void dispatch (int id);
    /** Opens the menu at the mouse; the choice is dispatched when the menu closes. */
    void showMenu();

    /** Creates the tray icon (start-up). */
    void createTrayIcon();
    /** The tray icon (none before it is created). */
    LinkoraTrayComponent* getTrayIcon() const { return m_trayIcon.get(); }
    /** Deletes the tray icon (shutdown, before the controller). */
    void deleteTrayIcon();
    /** Whether the icon is on the screen now, inside a tray host: only then is a click on it a
        way back to a window that left the desktop. Asks the display server. */
    bool isTrayIconOnScreen() const;
    /** What to do when the tray host that showed the icon goes away (the main window puts
        itself back where the user can reach it). */
    void setTrayHostLostHandler (std::function<void()> handler);
    /** The icon's tray host went away (the icon calls this). */
    void trayHostLost();

private:
    TrayMenuController();
    ~TrayMenuController();

    /** Opens the menu itself, once the program has the focus. */
    void openMenu();

    // "Settings...", "About", "Restore...", "Report..."
    bool m_enabled[4] = { false, true, false, true };
    AppMenuListener* m_listener = nullptr;
    std::unique_ptr<LinkoraTrayComponent> m_trayIcon;
    std::function<void()> m_hostLost;
    std::unique_ptr<TrayIconMenuLookAndFeel> m_menuLook;
    /** Holds the keyboard focus while the menu is open. */
    std::unique_ptr<MenuFocusHolder> m_focusHolder;
    /** A menu is open: presses that reach the icon or the header meanwhile open no second one. */
    bool m_menuOpen = false;

    friend struct std::default_delete<TrayMenuController>;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrayMenuController)
};
} // namespace Linkora
