#pragma once

#include "ui/screens/main/MainWindowServices.h"

namespace Linkora
{
/** The main window's requests, answered by the controller; it also takes the settings
    tabs' saved edits over into the controller's pending user information while it exists.
    Made once at start-up. Message thread. */
class WindowServices : public MainWindowServices
{
public:
    WindowServices();
    ~WindowServices() override;

    void requestFactoryReset (int kind) override;
    void requestEscapeHatch() override;
    void requestRetry() override;
    bool isAwaitingRetry() const override;
    void postSitRep (std::unique_ptr<WebException> failure) override;
    void launchMemberPage() override;
};
} // namespace Linkora
