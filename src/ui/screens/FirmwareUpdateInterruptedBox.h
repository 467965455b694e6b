#pragma once

#include "VornAlertBox.h"

namespace Linkora
{
/**
    Tells the user that a firmware update stopped because the device went away. It offers
    only QUIT, and closes by itself with ModalResult::deviceListChanged once a device is
    attached again, so the update can start over. Message thread only.
*/
class FirmwareUpdateInterruptedBox : public VornAlertBox
{
public:
    FirmwareUpdateInterruptedBox (juce::Component* owner, const juce::String& textKey);

protected:
    /** Opened with no device attached, the box waits for one to come back. */
    bool isEndedByDeviceCount (int count) const override { return count > 0; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateInterruptedBox)
};
} // namespace Linkora
