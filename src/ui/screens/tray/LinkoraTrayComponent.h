#pragma once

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
    wakes the program many times a second for as long as it exists. */
class LinkoraTrayComponent : public juce::SystemTrayIconComponent,
                             private Platform::TrayIconDock::Listener
{
public:
    explicit LinkoraTrayComponent (TrayMenuController& menuController);
    ~LinkoraTrayComponent() override;

    void paint (juce::Graphics& g) override;

    /** Whether the icon is on the screen now, inside a tray host: only then is a click on it a
        way back to a window that left the desktop. Asks the display server. */
    bool isOnScreen() const;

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
    void trayIconLost() override;

    /** Opens the dock, on a connection of its own, and shows the icon in it. */
    void openDock();

    /** Hands the dock the icon as painted at the size the host gave it, up to the largest. */
    void showIcon();

    TrayMenuController& m_menuController;
    juce::Image m_icon;
    std::unique_ptr<Platform::TrayIconDock> m_dock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraTrayComponent)
};
} // namespace Linkora
