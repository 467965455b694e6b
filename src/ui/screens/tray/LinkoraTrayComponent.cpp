#include "LinkoraTrayComponent.h"
#include "TrayMenuController.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ResourceRegistry.h"
#include "platform/SystemTray.h"
#include "ui/screens/ScreenHost.h"

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraTrayComponent";

LinkoraTrayComponent::LinkoraTrayComponent (TrayMenuController& menuController) : m_menuController (menuController)
{
    // The icon's window takes the component's size, and a tray host that sizes each icon by
    // what it asks for would otherwise give it one pixel.
    setSize (iconSize, iconSize);
    if (hasResource ("icon_32x32_png"))
    {
        const juce::Image icon = getResourceImage ("icon_32x32_png");
        // The window exists, with its minimum size, before the icon asks a tray host to dock it.
        addToDesktop (0);
        Platform::setTrayIconMinimumSize (getWindowHandle(), iconSize, iconSize);
        setIconImage (icon, icon);
        startTimer (remeasureDelayMs);
    }
    setIconTooltip (applicationName);
}

void LinkoraTrayComponent::timerCallback()
{
    // A few looks shortly after docking, then the timer stops so the icon never wakes an idle
    // program.
    if (Platform::isTrayIconSmallerThan (getWindowHandle(), iconSize, iconSize))
        askToBeMeasured();
    if (++m_sizeChecks >= maxSizeChecks)
        stopTimer();
}

void LinkoraTrayComponent::askToBeMeasured()
{
    // The toolkit maps the icon's window as soon as it asks to be docked, before the tray host
    // has taken it in, and a host that sizes an icon by the minimum it asks for then gives it
    // one pixel. Shown again inside the host, with its minimum in the size hints, the icon is
    // measured afresh. A few tries only, in case a host insists on a size of its own.
    if (m_remeasureRequests >= maxRemeasureRequests || ! isOnDesktop())
        return;
    ++m_remeasureRequests;
    setVisible (false);
    Platform::setTrayIconMinimumSize (getWindowHandle(), iconSize, iconSize);
    setVisible (true);
}

bool LinkoraTrayComponent::takesPressUnderBox (juce::Point<int>, const juce::ModifierKeys& buttons) const
{
    // Every press: the menu, and the click that brings back a window put away while a box
    // waits on it (the window comes back under its boxes).
    return buttons.isAnyMouseButtonDown();
}

void LinkoraTrayComponent::mouseDown (const juce::MouseEvent& event)
{
    // A walk on a busy machine tells from this a press the program took from one that never came.
    LK_LOG (LogDebug, "tray icon pressed (%s)\n", event.mods.isPopupMenu() ? "menu" : "bring back");
    if (event.mods.isPopupMenu())
    {
        m_menuController.showMenu();
        return;
    }
    // Any other button opens nothing; it brings back a window the user put away.
    getScreenHost().bringToFront();
}
} // namespace Linkora
