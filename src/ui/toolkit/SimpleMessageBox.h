#pragma once

#include "ModalBox.h"

namespace Linkora
{
/**
    A modal box that shows a wrapped message above its buttons; by itself it has one OK
    button (ModalResult::rightmostButton) and does not watch the device list. Its width stays
    defaultWidth and its height is set once, from the message, at construction.
    Message thread only.
*/
class SimpleMessageBox : public ModalBox
{
public:
    SimpleMessageBox (juce::Component* owner, const juce::String& message);

    /** The face the message is drawn in. */
    static juce::Font getMessageFont();

    /** The height the message needs beyond the box's default height, wrapped at `width`
        (0 for an empty message). */
    static int getMessageExtraHeight (const juce::String& message, int width);

    const juce::String& getMessage() const { return m_message; }

    void paintContent (juce::Graphics& g) override;

protected:
    /** A message box with other buttons and device watch (the program's alert boxes). */
    SimpleMessageBox (const juce::String& leftText, const juce::String& middleText, const juce::String& rightText,
                      juce::Component* owner, bool watchDevices, const juce::String& message);

private:
    juce::String m_message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleMessageBox)
};
} // namespace Linkora
