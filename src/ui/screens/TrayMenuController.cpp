/*
 * Keeps a single controller, created on first request, that owns the tray icon and builds a new
 * popup menu from its enabled flags each time one is asked for.
 */
#include "TrayMenuController.h"
#include "LinkoraTrayComponent.h"

namespace Linkora
{
namespace
{
std::unique_ptr<TrayMenuController> instance;
} // namespace

TrayMenuController* TrayMenuController::getInstance()
{
    if (instance == nullptr)
        instance.reset (new TrayMenuController());
    return instance.get();
}

void TrayMenuController::deleteInstance()
{
    instance.reset();
}

TrayMenuController::~TrayMenuController() = default;

juce::PopupMenu TrayMenuController::buildMenu() const
{
    juce::PopupMenu menu;
    // Ids are the item number plus one, since JUCE reports 0 for a dismissed menu: a result of 3
    // means restoreItem (2).
    menu.addItem (1 + settingsItem, "Settings...", m_enabled[settingsItem]);
    menu.addItem (1 + aboutItem, "About", m_enabled[aboutItem]);
    menu.addItem (1 + restoreItem, "Restore...", m_enabled[restoreItem]);
    menu.addItem (1 + reportItem, "Report...", m_enabled[reportItem]);
    return menu;
}

void TrayMenuController::createTrayIcon()
{
    if (m_trayIcon == nullptr)
        m_trayIcon = std::make_unique<LinkoraTrayComponent> (*this);
}

void TrayMenuController::deleteTrayIcon()
{
    m_trayIcon.reset();
}
} // namespace Linkora
