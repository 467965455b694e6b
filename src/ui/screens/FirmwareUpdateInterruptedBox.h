#pragma once

#include "VornAlertBox.h"

namespace Linkora
{
/**
    Tells the user that a firmware update stopped because the device went away. It offers
    only QUIT, and closes by itself with ModalResult::deviceListChanged once a device is
    attached again, so the update can start over. Message thread only.
*/
class FirmwareUpdateInterruptedBox : public VornAlertBox, private juce::Timer
{
public:
    FirmwareUpdateInterruptedBox (juce::Component* owner, const juce::String& textKey);
    ~FirmwareUpdateInterruptedBox() override;

private:
    void timerCallback() override;

    /** How often the box looks for a device. */
    static constexpr int devicePollMs = 1000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateInterruptedBox)
};
} // namespace Linkora
