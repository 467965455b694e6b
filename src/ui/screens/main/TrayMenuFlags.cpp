#include "TrayMenuFlags.h"

#include "ui/screens/tray/TrayMenuController.h"

namespace Linkora
{
TrayMenuFlags::Flags TrayMenuFlags::compute (bool boxOpen, bool drawerCanOpen, bool waitingForDevice)
{
    Flags flags;
    flags.settings = drawerCanOpen;
    // A box running over the window has the window's own items wait for it; Report sends
    // from over any box.
    flags.about = ! boxOpen;
    flags.restore = waitingForDevice && ! boxOpen;
    flags.report = true;
    return flags;
}

TrayMenuFlags::TrayMenuFlags()
{
    show();
}

void TrayMenuFlags::setBoxOpen (bool open)
{
    m_boxOpen = open;
    show();
}

void TrayMenuFlags::setDrawerCanOpen (bool canOpen)
{
    m_drawerCanOpen = canOpen;
    show();
}

void TrayMenuFlags::setWaitingForDevice (bool waiting)
{
    m_waitingForDevice = waiting;
    show();
}

void TrayMenuFlags::show() const
{
    const auto flags = getFlags();
    auto* tray = TrayMenuController::getInstance();
    tray->setItemEnabled (TrayMenuController::settingsItem, flags.settings);
    tray->setItemEnabled (TrayMenuController::aboutItem, flags.about);
    tray->setItemEnabled (TrayMenuController::restoreItem, flags.restore);
    tray->setItemEnabled (TrayMenuController::reportItem, flags.report);
}
} // namespace Linkora
