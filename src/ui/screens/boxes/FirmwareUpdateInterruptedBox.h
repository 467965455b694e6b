#pragma once

#include "VornAlertBox.h"

namespace Linkora
{
/**
    Tells the user that a firmware update stopped because the device went away. It offers
    only QUIT (rightmostButton), and ends by itself with deviceListChanged once a device is
    attached again (at the device list's change message, and once a second in case a change
    came before the box was open), so the update can start over. Its error (2020, 1)
    is not reportable; HELP shows when the configuration has a page for it.
    Message thread only.
*/
class FirmwareUpdateInterruptedBox : public VornAlertBox, private juce::Timer
{
public:
    /** `text` is the formatted, translated message. */
    FirmwareUpdateInterruptedBox (juce::Component* owner, const juce::String& text);
    ~FirmwareUpdateInterruptedBox() override;

    static constexpr int pollIntervalMs = 1000;

protected:
    /** Opened with no device attached, the box waits for one to come back. */
    bool isEndedByDeviceCount (int count) const override { return count > 0; }

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateInterruptedBox)
};
} // namespace Linkora
