#include "VornAlertBox.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"

namespace Linkora
{
static constexpr const char* kLogSource = "VornAlertBox";

VornAlertBox::VornAlertBox (juce::Component* owner, const juce::String& textKey,
                            const juce::StringArray& buttonKeysRightmostFirst, bool)
    : juce::AlertWindow (applicationName, translate (textKey.toRawUTF8()), juce::MessageBoxIconType::NoIcon, owner),
      m_textKey (textKey),
      m_buttonKeys (buttonKeysRightmostFirst)
{
    // Buttons are laid out left to right: the other button first, then the rightmost,
    // which also answers the return key.
    if (buttonKeysRightmostFirst.size() > 1)
        addButton (translate (buttonKeysRightmostFirst[1].toRawUTF8()), otherButton,
                   juce::KeyPress (juce::KeyPress::escapeKey));
    if (buttonKeysRightmostFirst.size() > 0)
        addButton (translate (buttonKeysRightmostFirst[0].toRawUTF8()), rightmostButton,
                   juce::KeyPress (juce::KeyPress::returnKey));
    // A button holding the keyboard focus would take the return key for itself: the keys
    // answer as their shortcuts say (return: the rightmost button, escape: the other one).
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);
}

int VornAlertBox::runModal()
{
    // Which box the user was shown, by its keys: readable in any language.
    LK_LOG (LogInfo, "alert shown: %s buttons %s\n", m_textKey.toRawUTF8(),
            m_buttonKeys.joinIntoString (",").toRawUTF8());
    setAlwaysOnTop (true);
    toFront (true);
    const int result = runModalLoop();
    LK_LOG (LogInfo, "alert closed: %s result %d\n", m_textKey.toRawUTF8(), result);
    return result;
}
} // namespace Linkora
