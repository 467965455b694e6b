#pragma once

#include "VornAlertBox.h"

namespace Linkora
{
/**
    Shown while more than one device is attached. It ends with deviceListChanged (4) as soon as
    at most one device remains, looking again whenever the device list changes and whenever it
    gains the focus. OK (2) lets the user put it away without unplugging: the program must not
    hold the user in a box with no way out. Message thread only.
*/
class VornMultipleDevicesAlertBox : public VornAlertBox
{
public:
    explicit VornMultipleDevicesAlertBox (juce::Component* owner);
    ~VornMultipleDevicesAlertBox() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void focusGained (juce::Component::FocusChangeType cause) override;

private:
    void closeWhenResolved();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornMultipleDevicesAlertBox)
};
} // namespace Linkora
