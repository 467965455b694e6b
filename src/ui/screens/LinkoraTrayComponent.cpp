#include "LinkoraTrayComponent.h"
#include "main/MainWindow.h"
#include "TrayMenuController.h"
#include "core/ProcessConstants.h"
#include "core/ResourceRegistry.h"

namespace Linkora
{
LinkoraTrayComponent::LinkoraTrayComponent (TrayMenuController& menuController) : m_menuController (menuController)
{
    if (hasResource ("icon_32x32_png"))
    {
        const juce::Image icon = getResourceImage ("icon_32x32_png");
        setIconImage (icon, icon);
    }
    setIconTooltip (applicationName);
}

void LinkoraTrayComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        m_menuController.showMenu();
        return;
    }
    // Any other button opens nothing; it brings back a window the user put away.
    if (auto* window = MainWindow::getInstanceWithoutCreating())
        window->bringToFront();
}
} // namespace Linkora
