#include "InputLog.h"
#include "LayoutReport.h"
#include "core/Log.h"

static constexpr const char* kLogSource = "InputLog";

namespace Linkora
{
namespace
{
int buttonOf (const juce::ModifierKeys& mods)
{
    if (mods.isRightButtonDown())
        return 3;
    return mods.isMiddleButtonDown() ? 2 : 1;
}
} // namespace

InputLog& InputLog::instance()
{
    // Never destroyed: a menu window that outlives the program's end still lists it.
    static auto* log = new InputLog();
    return *log;
}

void InputLog::logPressesOn (juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD
    window.addMouseListener (&instance(), true);
}

void InputLog::logKeysOf (juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD
    window.addKeyListener (&instance());
}

void InputLog::mouseDown (const juce::MouseEvent& event)
{
    // Heard after the component's own handling (which may have opened a modal menu); a press
    // that a box blocks reaches no component and is not logged.
    const auto* target = event.eventComponent;
    if (target == nullptr)
        return;
    LK_LOG (LogDebug, "mouse pressed (button %d) on %s '%s'\n", buttonOf (event.mods), componentKind (*target).toRawUTF8(),
            target->getName().toRawUTF8());
}

bool InputLog::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    LK_LOG (LogDebug, "key pressed (%s) on %s '%s'\n", key.getTextDescription().toRawUTF8(),
            origin != nullptr ? componentKind (*origin).toRawUTF8() : "nothing", origin != nullptr ? origin->getName().toRawUTF8() : "");
    return false; // the window's own handling follows
}
} // namespace Linkora
