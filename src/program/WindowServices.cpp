/*
 * Passes the main window's requests on to the controller and builds the screens the window asks
 * for by device. The object registers itself as the current UserInfoChanges while it lives, so
 * callers of that interface reach the controller's pending flags through it. It keeps no state of
 * its own: each call fetches the controller or the window afresh, and flag sets are turned from
 * bits into names, or back, on the way.
 */
#include "WindowServices.h"
#include "LinkoraController.h"
#include "models/Wristband.h"
#include "ui/screens/DeviceFamilies.h"
#include "ui/screens/imprinting/FirstUseScreen.h"
#include "ui/screens/imprinting/ImprintingScreen.h"
#include "ui/screens/main/WindowImprintingOwner.h"
#include "ui/screens/main/MainWindow.h"
#include "ui/screens/tabs/DataSyncTab.h"
#include "ui/toolkit/BodyComponent.h"

namespace Linkora
{
WindowServices::WindowServices() { UserInfoChanges::set (this); }
WindowServices::~WindowServices()
{
    // Another object may have registered since; its registration must survive this one's end.
    if (UserInfoChanges::get() == this)
        UserInfoChanges::set (nullptr);
}

void WindowServices::add (juce::uint32 flags)
{
    // An empty set would empty the controller's: only real flags go over.
    const auto names = Wristband::pendingChangesFor (flags);
    if (! names.isEmpty())
        LinkoraController::getInstance()->setUserInfoFlags (names);
}

juce::uint32 WindowServices::pending() const
{
    // Worked out from the controller's names on each call, so a flag it set or dropped by itself
    // shows here too.
    return Wristband::changeMaskOf (LinkoraController::getInstance()->getUserInfoFlags());
}

void WindowServices::remove (juce::uint32 flags)
{
    LinkoraController::getInstance()->removeUserInfoFlags (Wristband::pendingChangesFor (flags));
}

void WindowServices::clearFailure() { LinkoraController::getInstance()->clearUserInfoFailure(); }

void WindowServices::requestFactoryReset (int kind) { LinkoraController::getInstance()->requestFactoryReset (kind); }
void WindowServices::requestEscapeHatch() { LinkoraController::getInstance()->requestEscapeHatch(); }
void WindowServices::requestRetry() { LinkoraController::getInstance()->requestRetry(); }
void WindowServices::requestProfileSync() { LinkoraController::getInstance()->requestProfileSync(); }
bool WindowServices::isProfileSyncRequested() const { return LinkoraController::getInstance()->isProfileSyncRequested(); }
bool WindowServices::isAwaitingRetry() const { return LinkoraController::getInstance()->isAwaitingRetry(); }
void WindowServices::postSitRep (std::unique_ptr<WebException> failure) { LinkoraController::getInstance()->setSitRep (std::move (failure)); }
void WindowServices::launchMemberPage() { LinkoraController::getInstance()->launchUrlWithToken(); }

std::unique_ptr<ImprintingScreen> WindowServices::makeImprintingScreen (Device* device)
{
    // The window is dereferenced at once, so it must exist before an imprinting screen is asked
    // for.
    return DeviceFamilies::makeSetUpScreen (device, std::make_unique<WindowImprintingOwner> (*MainWindow::getInstance()));
}

std::unique_ptr<Modal> WindowServices::makeFirstUseScreen (Device* device)
{
    // Without a device there is no screen, so callers must be ready for null.
    return device != nullptr ? std::make_unique<FirstUseScreen> (MainWindow::getInstance()) : nullptr;
}

std::unique_ptr<BodyComponent> WindowServices::makeChargerBody (Device* device, const VornTheme* theme)
{
    return MainWindowServices::makeChargerBody (device, theme);
}
} // namespace Linkora
