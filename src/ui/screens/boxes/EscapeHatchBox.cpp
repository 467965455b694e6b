/*
 * Lets the device list's change messages and a polling timer decide when RESTORE may be clicked. A
 * message that finds exactly one device listed puts that device's description in the box, then
 * enables RESTORE at once or starts polling isBusy() until it can. A message with any other count
 * ends the box if it is modal; the timer itself only stops and leaves the ending to that message.
 */
#include "EscapeHatchBox.h"

#include "core/Language.h"
#include "core/Log.h"
#include "devices/DeviceManager.h"
#include "ui/screens/ScreenHost.h"

namespace Linkora
{
static constexpr const char* kLogSource = "EscapeHatchBox";

EscapeHatchBox::EscapeHatchBox (juce::Component* owner)
    : VornAlertBox (owner, translate ("EscapeHatch::initial-prompt"), translate ("ButtonText::CANCEL"),
                    translate ("ButtonText::RESTORE"), {}, false)
{
    setLogKeys ("EscapeHatch::initial-prompt", { "ButtonText::RESTORE", "ButtonText::CANCEL" });
    setReturnKeyAnswers (false);
    // Stays off until a device has described its restore and is no longer busy.
    getRightButton()->setEnabled (false);
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        devices->addChangeListener (this);
}

EscapeHatchBox::~EscapeHatchBox()
{
    stopTimer();
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        devices->removeChangeListener (this);
}

bool EscapeHatchBox::isRestoreEnabled() const
{
    return getRightButton()->isEnabled();
}

void EscapeHatchBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    if (devices == nullptr || devices->getNumDevices() != 1)
    {
        stopTimer();
        if (isCurrentlyModal (false))
            exitModalState (ModalResult::deviceListChanged);
        return;
    }
    // When the host has no attached device although the list holds one, the box stays as it is
    // until the next change message.
    const auto device = getScreenHost().getAttachedDevice();
    if (device == nullptr)
        return;
    // A device that cannot say what a restore does to it is not offered one.
    const auto description = device->getEscapeHatchDescription();
    if (description.isEmpty())
        return;
    setText (description);
    if (! device->isBusy())
    {
        getRightButton()->setEnabled (true);
        return;
    }
    LK_LOG (LogDebug, "starting timer; waiting for device to leave busy()\n");
    // The change message tells only of the list, so the end of the busy state is found by asking
    // every 200 ms.
    startTimer (busyPollMs);
}

void EscapeHatchBox::timerCallback()
{
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    if (devices == nullptr || devices->getNumDevices() != 1)
    {
        stopTimer();  // the list's change message ends the box
        return;
    }
    const auto device = getScreenHost().getAttachedDevice();
    if (device != nullptr && ! device->isBusy())
    {
        getRightButton()->setEnabled (true);
        stopTimer();
        return;
    }
    LK_LOG (LogDebug, "still waiting for device to leave busy()\n");
}
} // namespace Linkora
