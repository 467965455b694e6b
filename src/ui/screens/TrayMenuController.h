#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class LinkoraTrayComponent;

/** The tray menu's four items and whether each is enabled; owns the tray icon. */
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

    void setItemEnabled (Item item, bool enabled) { m_enabled[item] = enabled; }
    bool isItemEnabled (Item item) const { return m_enabled[item]; }

    /** The menu as it stands now. */
    juce::PopupMenu buildMenu() const;

    /** Creates the tray icon (start-up). */
    void createTrayIcon();
    /** Deletes the tray icon (shutdown, before the controller). */
    void deleteTrayIcon();
    /** Whether the icon exists: a click on it is a way back to a window that left the desktop. */
    bool hasTrayIcon() const { return m_trayIcon != nullptr; }

private:
    TrayMenuController() = default;
    ~TrayMenuController();

    // "Settings...", "About", "Restore...", "Report..."
    bool m_enabled[4] = { false, true, false, true };
    std::unique_ptr<LinkoraTrayComponent> m_trayIcon;

    friend struct std::default_delete<TrayMenuController>;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrayMenuController)
};
} // namespace Linkora
