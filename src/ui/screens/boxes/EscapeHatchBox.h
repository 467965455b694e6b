#pragma once

#include "VornAlertBox.h"

namespace Linkora
{
/**
    The escape hatch's restore prompt: shown while no device is attached, it waits for the
    user to plug one in, then says what the restore will do to that device and offers RESTORE
    once the device has finished whatever it was busy with.

    The box follows the device list itself rather than through ModalBox's watch: the first
    device to arrive is what it waits for. It ends with deviceListChanged (4) when the list
    stops holding exactly one device after that, otherButton (1) for CANCEL and
    rightmostButton (2) for RESTORE. Return never answers RESTORE: a restore erases the
    device, so only a click starts it. Message thread only.
*/
class EscapeHatchBox : public VornAlertBox, private juce::Timer
{
public:
    explicit EscapeHatchBox (juce::Component* owner);
    ~EscapeHatchBox() override;

    static constexpr int busyPollMs = 200;

    bool isRestoreEnabled() const;
    bool isWaitingForDevice() const { return isTimerRunning(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EscapeHatchBox)
};
} // namespace Linkora
