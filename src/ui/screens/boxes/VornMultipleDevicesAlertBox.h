#pragma once

#include "VornAlertBox.h"

namespace Linkora
{
/**
    Shown while more than one device is attached: no buttons, no way out but unplugging until
    at most one device remains; it then ends with deviceListChanged (4). It looks again
    whenever the device list changes and whenever it gains the focus. Message thread only.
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
