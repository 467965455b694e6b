#pragma once

#include "core/ResultCodes.h"
#include "ui/toolkit/SimpleMessageBox.h"

namespace Linkora
{
/**
    An alert box: a text and up to two buttons, on the toolkit's modal box. Results:
    rightmostButton for the rightmost button, otherButton for the other one, and
    deviceListChanged when the box watches the device list and the list stops holding
    exactly one device. The return key answers the rightmost button, escape the other one.
    Message thread only.
*/
class VornAlertBox : public SimpleMessageBox
{
public:
    /** Button texts are message keys, the rightmost first; the text is a message key too.
        With `watchDevices` a change of the device list closes the box. */
    VornAlertBox (juce::Component* owner, const juce::String& textKey, const juce::StringArray& buttonKeysRightmostFirst,
                  bool watchDevices = false);

    /** Runs the box modally and returns its result; logs the box by its keys. */
    int runModal() override;

    bool keyPressed (const juce::KeyPress& key) override;

    /** The modal results, by the names every layer uses. */
    enum Result
    {
        otherButton = ModalResult::otherButton,
        rightmostButton = ModalResult::rightmostButton,
        reportButton = ModalResult::reportButton,
        deviceListChanged = ModalResult::deviceListChanged
    };

private:
    juce::String m_textKey;
    juce::StringArray m_buttonKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAlertBox)
};
} // namespace Linkora
