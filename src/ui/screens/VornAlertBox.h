#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    An alert box: a text and up to two buttons. Results: 2 for the rightmost button, 1 for
    the other one. Message thread only.
*/
class VornAlertBox : public juce::AlertWindow
{
public:
    /** Button texts are message keys, the rightmost first; the text is a message key too. */
    VornAlertBox (juce::Component* owner, const juce::String& textKey, const juce::StringArray& buttonKeysRightmostFirst,
                  bool flag = false);

    /** Runs the box modally and returns its result. */
    int runModal();

    enum Result
    {
        otherButton = 1,
        rightmostButton = 2,
        reportButton = 3,
        deviceListChanged = 4
    };

private:
    juce::String m_textKey;
    juce::StringArray m_buttonKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAlertBox)
};
} // namespace Linkora
