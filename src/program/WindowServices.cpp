#include "WindowServices.h"
#include "LinkoraController.h"
#include "models/Wristband.h"
#include "ui/screens/tabs/DataSyncTab.h"
#include "ui/toolkit/BodyComponent.h"

namespace Linkora
{
namespace
{
void takeSyncFlags (juce::uint32 flags)
{
    const auto pending = Wristband::pendingChangesFor (flags);
    if (! pending.isEmpty())
        LinkoraController::getInstance()->setUserInfoFlags (pending);
}
} // namespace

WindowServices::WindowServices() { setSyncFlagsSink (takeSyncFlags); }
WindowServices::~WindowServices() { setSyncFlagsSink (nullptr); }

void WindowServices::requestFactoryReset (int kind) { LinkoraController::getInstance()->requestFactoryReset (kind); }
void WindowServices::requestEscapeHatch() { LinkoraController::getInstance()->requestEscapeHatch(); }
void WindowServices::requestRetry() { LinkoraController::getInstance()->requestRetry(); }
void WindowServices::requestProfileSync() { LinkoraController::getInstance()->requestProfileSync(); }
bool WindowServices::isProfileSyncRequested() const { return LinkoraController::getInstance()->isProfileSyncRequested(); }
bool WindowServices::isAwaitingRetry() const { return LinkoraController::getInstance()->isAwaitingRetry(); }
void WindowServices::postSitRep (std::unique_ptr<WebException> failure) { LinkoraController::getInstance()->setSitRep (std::move (failure)); }
void WindowServices::launchMemberPage() { LinkoraController::getInstance()->launchUrlWithToken(); }

std::unique_ptr<ImprintingScreen> WindowServices::makeImprintingScreen (Device*) { return nullptr; }
std::unique_ptr<Modal> WindowServices::makeFirstUseScreen (Device*) { return nullptr; }
std::unique_ptr<BodyComponent> WindowServices::makeChargerBody (Device* device, const VornTheme* theme)
{
    return MainWindowServices::makeChargerBody (device, theme);
}
} // namespace Linkora
