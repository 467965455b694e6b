#pragma once

#include "ui/screens/main/MainWindowServices.h"

namespace Linkora
{
/** The main window's requests, answered by the controller. Message thread. */
class WindowServices : public MainWindowServices
{
public:
    void requestFactoryReset (int kind) override;
    void requestEscapeHatch() override;
    void postSitRep (std::unique_ptr<WebException> failure) override;
    void launchMemberPage() override;
};
} // namespace Linkora
