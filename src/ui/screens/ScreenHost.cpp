#include "ScreenHost.h"

#include "core/ResultCodes.h"
#include "devices/DeviceManager.h"
#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/ThemeRegistry.h"

namespace Linkora
{
namespace
{
/** No window: boxes run their own loop, the device comes from the device manager, and what
    would be shown in the window goes nowhere. */
class WindowlessScreenHost : public ScreenHost
{
public:
    int runModalBox (Modal* box) override { return box != nullptr ? box->runModal() : ModalResult::noBox; }
    juce::Component* getBoxOwner() override { return nullptr; }
    VornTheme* getTheme() const override { return &defaultTheme(); }
    VornObjectPtr<Device> getAttachedDevice() const override
    {
        auto* devices = DeviceManager::getInstanceWithoutCreating();
        return devices != nullptr ? devices->getCurrentDevice() : VornObjectPtr<Device>();
    }
    void setStatusText (const juce::String&) override {}
    void setPassingStatusText (const juce::String&) override {}
    void updateReadyStatus() override {}
    void showChargeState (int) override {}
    void bringToFront() override {}
    void launchMemberPage() override {}
};

WindowlessScreenHost windowless;
ScreenHost* registered = nullptr;
} // namespace

ScreenHost& getScreenHost()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return registered != nullptr ? *registered : windowless;
}

void setScreenHost (ScreenHost* host)
{
    registered = host;
}
} // namespace Linkora
