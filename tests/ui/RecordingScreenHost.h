#pragma once

#include "core/ResultCodes.h"
#include "devices/DeviceManager.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ThemeRegistry.h"

#include <functional>
#include <optional>

namespace Linkora::Test
{
/**
    A window for screens tested without one: registered while it lives (the host before it comes back after), it answers the boxes a
    screen runs through `answerBox` (no modal loop) and the attached device: `attachedDevice` once a test sets it (an empty
    pointer: none attached), the device manager's until then.
*/
class RecordingScreenHost : public ScreenHost
{
public:
    RecordingScreenHost() : m_previous (getScreenHost()) { setScreenHost (this); }
    ~RecordingScreenHost() override { setScreenHost (&m_previous); }

    int runModalBox (Modal* box) override
    {
        if (box == nullptr)
            return ModalResult::noBox;
        ++boxesRun;
        return answerBox ? answerBox (*box) : (int) ModalResult::otherButton;
    }
    juce::Component* getBoxOwner() override { return nullptr; }
    VornTheme* getTheme() const override { return &defaultTheme(); }
    VornObjectPtr<Device> getAttachedDevice() const override
    {
        if (attachedDevice.has_value())
            return *attachedDevice;
        auto* devices = DeviceManager::getInstanceWithoutCreating();
        return devices != nullptr ? devices->getCurrentDevice() : VornObjectPtr<Device>();
    }
    void setStatusText (const juce::String& text) override { statusText = text; }
    void setPassingStatusText (const juce::String& text) override { passingStatusText = text; }
    void updateReadyStatus() override {}
    void showChargeState (int) override {}
    void bringToFront() override { ++broughtToFront; }
    void launchMemberPage() override {}

    std::function<int (Modal&)> answerBox;
    std::optional<VornObjectPtr<Device>> attachedDevice;
    int boxesRun = 0;
    int broughtToFront = 0;
    juce::String statusText, passingStatusText;

private:
    ScreenHost& m_previous;
};
} // namespace Linkora::Test
