#pragma once

#include "ui/screens/main/MainWindowServices.h"
#include "ui/screens/tabs/UserInfoChanges.h"

namespace Linkora
{
/** The main window's requests, answered by the controller; it is also the settings tabs'
    view of the controller's pending user information while it exists. Made once at start-up.
    Message thread. */
class WindowServices : public MainWindowServices, public UserInfoChanges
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

    void add (juce::uint32 flags) override;
    juce::uint32 pending() const override;
    void remove (juce::uint32 flags) override;
    void clearFailure() override;

    // The screens the window asks for by the device they are for.
    std::unique_ptr<ImprintingScreen> makeImprintingScreen (Device* device) override;
    std::unique_ptr<Modal> makeFirstUseScreen (Device* device) override;
    std::unique_ptr<BodyComponent> makeChargerBody (Device* device, const VornTheme* theme) override;
};
} // namespace Linkora
