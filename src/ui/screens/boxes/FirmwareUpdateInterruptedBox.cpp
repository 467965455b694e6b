/*
 * Polls the device count once a second and closes the box with deviceListChanged as soon as at
 * least one device is listed.
 */
#include "FirmwareUpdateInterruptedBox.h"
#include "core/Language.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
FirmwareUpdateInterruptedBox::FirmwareUpdateInterruptedBox (juce::Component* owner, const juce::String& text)
    : VornAlertBox (owner, nullptr, text, {}, translate ("ButtonText::QUIT"),
                    { ErrorPair::unpluggedDuringUpdate, ErrorPair::unpluggedDuringUpdateSubCode }, true)
{
    startTimer (pollIntervalMs);
}

FirmwareUpdateInterruptedBox::~FirmwareUpdateInterruptedBox() { stopTimer(); }

void FirmwareUpdateInterruptedBox::timerCallback()
{
    const auto* devices = DeviceManager::getInstanceWithoutCreating();
    // Before the box is modal there is nothing to exit, so the timer keeps running and a later
    // tick tries again.
    if (devices == nullptr || devices->getNumDevices() < 1 || ! isCurrentlyModal (false))
        return;
    stopTimer();
    exitModalState (ModalResult::deviceListChanged);
}
} // namespace Linkora
