#include "WindowServices.h"
#include "LinkoraController.h"
#include "models/Wristband.h"
#include "ui/screens/tabs/DataSyncTab.h"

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
bool WindowServices::isAwaitingRetry() const { return LinkoraController::getInstance()->isAwaitingRetry(); }
void WindowServices::postSitRep (std::unique_ptr<WebException> failure) { LinkoraController::getInstance()->setSitRep (std::move (failure)); }
void WindowServices::launchMemberPage() { LinkoraController::getInstance()->launchUrlWithToken(); }
} // namespace Linkora
