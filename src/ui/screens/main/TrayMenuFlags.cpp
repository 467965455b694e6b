#include "TrayMenuFlags.h"

#include "ui/screens/tray/TrayMenuController.h"

namespace Linkora
{
TrayMenuFlags::Flags TrayMenuFlags::compute (const Situation& situation)
{
    Flags flags;
    flags.settings = situation.drawerCanOpen;
    // A box running over the window has the window's own items wait for it; Report sends
    // from over any box.
    flags.about = ! situation.boxOpen;
    // An item is offered only when choosing it does something: withdrawn, Restore would be
    // logged as requested and then ignored.
    flags.restore = situation.waitingForDevice && ! situation.boxOpen && ! situation.restoreWithdrawn;
    flags.report = true;
    return flags;
}

TrayMenuFlags::TrayMenuFlags()
{
    show();
}

void TrayMenuFlags::setBoxOpen (bool open)
{
    m_situation.boxOpen = open;
    show();
}

void TrayMenuFlags::setDrawerCanOpen (bool canOpen)
{
    m_situation.drawerCanOpen = canOpen;
    show();
}

void TrayMenuFlags::setWaitingForDevice (bool waiting)
{
    m_situation.waitingForDevice = waiting;
    show();
}

void TrayMenuFlags::withdrawRestore()
{
    m_situation.restoreWithdrawn = true;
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
