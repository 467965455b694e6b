/*
 * Listens to the device manager for as long as the box exists, and ends the box's modal loop once
 * fewer than two devices remain.
 */
#include "VornMultipleDevicesAlertBox.h"
#include "core/Language.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
VornMultipleDevicesAlertBox::VornMultipleDevicesAlertBox (juce::Component* owner)
    : VornAlertBox (owner, translate ("AlertBox::multiple-devices-attached-error"), {}, translate ("ButtonText::OK"), {}, false)
{
    setLogKeys ("AlertBox::multiple-devices-attached-error", { "ButtonText::OK" });
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        devices->addChangeListener (this);
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

VornMultipleDevicesAlertBox::~VornMultipleDevicesAlertBox()
{
    // The manager may already be gone here, and asking for it must not create a new one.
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        devices->removeChangeListener (this);
}

void VornMultipleDevicesAlertBox::closeWhenResolved()
{
    const auto* devices = DeviceManager::getInstanceWithoutCreating();
    const int count = devices != nullptr ? devices->getNumDevices() : 0;
    // A missing manager counts as 0 devices. The false argument also accepts a box that has
    // another modal component above it; before the loop has started there is nothing to end.
    if (count < 2 && isCurrentlyModal (false))
        exitModalState (ModalResult::deviceListChanged);
}

void VornMultipleDevicesAlertBox::changeListenerCallback (juce::ChangeBroadcaster*) { closeWhenResolved(); }

void VornMultipleDevicesAlertBox::focusGained (juce::Component::FocusChangeType) { closeWhenResolved(); }
} // namespace Linkora
