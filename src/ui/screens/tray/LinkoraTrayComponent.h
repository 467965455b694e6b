#pragma once

#include "platform/TrayIconDock.h"
#include "ui/toolkit/ReachableUnderBoxes.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace Linkora
{
class TrayMenuController;

/** The tray icon; a click brings the main window forward, a right click opens the menu,
    also while a box is up. It is drawn inside the window that the platform's dock hands to
    the desktop's tray host, never as a window of its own: the toolkit's own tray code maps
    its icon as a top-level window, which most real tray hosts then never show. */
class LinkoraTrayComponent : public juce::SystemTrayIconComponent,
                             public ReachableUnderBoxes,
                             private Platform::TrayIconDock::Listener
{
public:
    explicit LinkoraTrayComponent (TrayMenuController& menuController);
    ~LinkoraTrayComponent() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool takesPressUnderBox (juce::Point<int> position, const juce::ModifierKeys& buttons) const override;

    /** Whether the icon is on the screen now, inside a tray host: only then is a click on it a
        way back to a window that left the desktop. Asks the display server. */
    bool isOnScreen() const;

    /** The size the icon asks of the tray host: the usual panel's icon size. */
    static constexpr int iconSize = 22;

private:
    void trayIconResized (int width, int height) override;
    void trayHostChanged (bool docked) override;

    TrayMenuController& m_menuController;
    juce::Image m_icon;
    std::unique_ptr<Platform::TrayIconDock> m_dock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraTrayComponent)
};
} // namespace Linkora
