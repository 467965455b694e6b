#pragma once

#include "core/ResultCodes.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    An alert box: a text and up to two buttons. Results: rightmostButton for the rightmost
    button, otherButton for the other one. Message thread only.
*/
class VornAlertBox : public juce::AlertWindow
{
public:
    /** Button texts are message keys, the rightmost first; the text is a message key too. */
    VornAlertBox (juce::Component* owner, const juce::String& textKey, const juce::StringArray& buttonKeysRightmostFirst,
                  bool flag = false);

    /** Runs the box modally and returns its result. */
    int runModal();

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
