#include "WindowServices.h"
#include "LinkoraController.h"

namespace Linkora
{
void WindowServices::requestFactoryReset (int kind) { LinkoraController::getInstance()->requestFactoryReset (kind); }
void WindowServices::requestEscapeHatch() { LinkoraController::getInstance()->requestEscapeHatch(); }
void WindowServices::postSitRep (std::unique_ptr<WebException> failure) { LinkoraController::getInstance()->setSitRep (std::move (failure)); }
void WindowServices::launchMemberPage() { LinkoraController::getInstance()->launchUrlWithToken(); }
} // namespace Linkora
