#include "FirmwareUpdateInterruptedBox.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
FirmwareUpdateInterruptedBox::FirmwareUpdateInterruptedBox (juce::Component* owner, const juce::String& textKey)
    : VornAlertBox (owner, textKey, { "ButtonText::QUIT" })
{
    startTimer (devicePollMs);
}

FirmwareUpdateInterruptedBox::~FirmwareUpdateInterruptedBox()
{
    stopTimer();
}

void FirmwareUpdateInterruptedBox::timerCallback()
{
    const auto* devices = DeviceManager::getInstanceWithoutCreating();
    if (devices != nullptr && devices->getNumDevices() > 0)
    {
        stopTimer();
        exitModalState (ModalResult::deviceListChanged);
    }
}
} // namespace Linkora
