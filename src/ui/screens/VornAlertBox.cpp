#include "VornAlertBox.h"
#include "app/Language.h"
#include "app/ProcessConstants.h"

namespace Linkora
{
VornAlertBox::VornAlertBox (juce::Component* owner, const juce::String& textKey,
                            const juce::StringArray& buttonKeysRightmostFirst, bool)
    : juce::AlertWindow (applicationName, translate (textKey.toRawUTF8()), juce::MessageBoxIconType::NoIcon, owner)
{
    // Buttons are laid out left to right: the other button first, then the rightmost,
    // which also answers the return key.
    if (buttonKeysRightmostFirst.size() > 1)
        addButton (translate (buttonKeysRightmostFirst[1].toRawUTF8()), otherButton,
                   juce::KeyPress (juce::KeyPress::escapeKey));
    if (buttonKeysRightmostFirst.size() > 0)
        addButton (translate (buttonKeysRightmostFirst[0].toRawUTF8()), rightmostButton,
                   juce::KeyPress (juce::KeyPress::returnKey));
}

int VornAlertBox::runModal()
{
    setAlwaysOnTop (true);
    toFront (true);
    return runModalLoop();
}
} // namespace Linkora
