#include "VornAlertBox.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"

namespace Linkora
{
static constexpr const char* kLogSource = "VornAlertBox";

namespace
{
juce::String translatedKey (const juce::StringArray& keys, int index)
{
    return index < keys.size() ? translate (keys[index].toRawUTF8()) : juce::String();
}
} // namespace

VornAlertBox::VornAlertBox (juce::Component* owner, const juce::String& textKey,
                            const juce::StringArray& buttonKeysRightmostFirst, bool watchDevices)
    : SimpleMessageBox ({}, translatedKey (buttonKeysRightmostFirst, 1), translatedKey (buttonKeysRightmostFirst, 0), owner,
                        watchDevices, translate (textKey.toRawUTF8())),
      m_textKey (textKey),
      m_buttonKeys (buttonKeysRightmostFirst)
{
    // The box's window carries the program's name, as every window of it does.
    setName (applicationName);
    // The box takes the keys itself; its buttons never hold the focus.
    setWantsKeyboardFocus (true);
}

int VornAlertBox::runModal()
{
    // Which box the user was shown, by its keys: readable in any language.
    LK_LOG (LogInfo, "alert shown: %s buttons %s\n", m_textKey.toRawUTF8(),
            m_buttonKeys.joinIntoString (",").toRawUTF8());
    const int result = SimpleMessageBox::runModal();
    LK_LOG (LogInfo, "alert closed: %s result %d\n", m_textKey.toRawUTF8(), result);
    return result;
}

bool VornAlertBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey && getRightButton() != nullptr)
    {
        getRightButton()->triggerClick();
        return true;
    }
    if (key == juce::KeyPress::escapeKey && getMiddleButton() != nullptr)
    {
        getMiddleButton()->triggerClick();
        return true;
    }
    return false;
}
} // namespace Linkora
