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
    void requestProfileSync() override;
    bool isProfileSyncRequested() const override;
    bool isAwaitingRetry() const override;
    void postSitRep (std::unique_ptr<WebException> failure) override;
    void launchMemberPage() override;

    // The screens the window asks for by the device they are for; none is built yet.
    std::unique_ptr<ImprintingScreen> makeImprintingScreen (Device* device) override;
    std::unique_ptr<Modal> makeFirstUseScreen (Device* device) override;
    std::unique_ptr<BodyComponent> makeChargerBody (Device* device, const VornTheme* theme) override;
};
} // namespace Linkora
