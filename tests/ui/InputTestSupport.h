#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora::Test
{
/** A key as the keyboard would send it: the code, the modifiers and the character typed. */
inline juce::KeyPress key (int code, juce::ModifierKeys::Flags modifiers = juce::ModifierKeys::noModifiers,
                           juce::juce_wchar character = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), character);
}

/** A printable character key. */
inline juce::KeyPress typed (juce::juce_wchar character)
{
    return juce::KeyPress ((int) character, juce::ModifierKeys(), character);
}

/** Runs the message loop until the condition holds (a posted click has been delivered),
    giving up after two seconds so that a click that never comes fails the check after it. */
template <typename Condition>
void dispatchUntil (Condition done)
{
    for (int i = 0; i < 200 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

/** Types each character of the text into a key listener. */
inline void typeText (juce::KeyListener& listener, juce::Component& component, const juce::String& text)
{
    for (auto c : text)
        listener.keyPressed (typed (c), &component);
}

/** A mouse event at (x, y) in the component, pressed at (downX, y) with that click count. */
inline juce::MouseEvent mouseAt (juce::Component& component, int x, int y, int clicks = 1, int downX = -1)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at ((float) x, (float) y);
    const juce::Point<float> down (downX < 0 ? at.x : (float) downX, (float) y);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, down, now, clicks, downX >= 0 && downX != x);
}
} // namespace Linkora::Test
