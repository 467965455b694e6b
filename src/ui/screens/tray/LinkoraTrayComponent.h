#pragma once

#include "TrayIconTooltip.h"
#include "core/ProcessConstants.h"
#include "platform/StatusNotifierItem.h"
#include "platform/TrayIconDock.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace Linkora
{
class TrayMenuController;

/** The tray icon; a click brings the main window forward, a right click opens the menu,
    also while a box is up. The component paints the icon, and the platform's dock shows
    what it painted inside the window that it hands to the desktop's tray host; the
    component never has a window of its own: the toolkit's own tray code maps its icon as a
    top-level window, which most real tray hosts then never show, and a toolkit window
    wakes the program many times a second for as long as it exists.

    Many panels show no tray windows at all, only icons published on the session bus: the icon
    is published there too, with its menu, and while a host there shows it the dock is closed,
    so that a desktop that has both shows one icon. When no host on the bus shows it any more,
    the dock opens again. */
class LinkoraTrayComponent : public juce::SystemTrayIconComponent,
                             private Platform::TrayIconDock::Listener,
                             private Platform::StatusNotifierItem::Listener
{
public:
    explicit LinkoraTrayComponent (TrayMenuController& menuController);
    ~LinkoraTrayComponent() override;

    void paint (juce::Graphics& g) override;

    /** Whether the icon is on the screen now, inside a tray host: only then is a click on it a
        way back to a window that left the desktop. Asks the display server. */
    bool isOnScreen() const;

    /** Whether a host on the session bus shows the icon now. */
    bool isShownOnBus() const { return m_busItem != nullptr && m_busItem->isShown(); }
    /** Whether the icon has its window for the system tray now (it has none while shown on the bus). */
    bool hasTrayWindow() const { return m_dock != nullptr; }

    /** The menu's items may have changed: a host that shows the menu on the bus is told. */
    void menuItemsMayHaveChanged();

    /** The sizes of the icon published on the bus. */
    static constexpr int busIconSizes[] = { 22, 32, 48 };

    /** The size the icon asks of the tray host: the usual panel's icon size. */
    static constexpr int iconSize = 22;
    /** The largest the icon is drawn, in the display's pixels, whatever size its window is
        given (any client can tell it any size): a panel's icon on a dense screen. A larger
        window shows it centred. */
    static constexpr int largestIconSize = 128;

private:
    void trayIconResized (int width, int height) override;
    void trayHostChanged (bool docked) override;
    void trayIconPressed (bool menuButton) override;
    void trayIconHovered (bool over) override;
    void trayIconLost() override;

    void statusNotifierShownChanged (bool shown) override;
    void statusNotifierActivated() override { pressed (false); }
    void statusNotifierMenuRequested() override { pressed (true); }

    /** The menu button (`true`) or another one went down on the icon, in the tray or on the bus. */
    void pressed (bool menuButton);

    /** Publishes the icon and its menu on the session bus. */
    void publishOnBus();

    /** Opens the dock, on a connection of its own, and shows the icon in it. */
    void openDock();

    /** Hands the dock the icon as painted at the size the host gave it, up to the largest. */
    void showIcon();

    TrayMenuController& m_menuController;
    juce::Image m_icon;
    std::unique_ptr<Platform::TrayIconDock> m_dock;
    std::unique_ptr<Platform::StatusNotifierItem> m_busItem;
    // The icon in the system tray names the program on hover; a host on the bus shows the
    // published tooltip itself.
    TrayIconTooltip m_tooltip { applicationName };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraTrayComponent)
};
} // namespace Linkora
