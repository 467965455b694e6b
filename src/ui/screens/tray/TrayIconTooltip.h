#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/** The tip that names the program while the pointer rests on its icon in the system tray.
    The icon's window is not the toolkit's, so the toolkit's own tooltip window, which looks for
    the component under the pointer, would hide the tip as soon as it showed; this one shows
    and goes as the icon's dock says the pointer came and went. It is a window of its own only
    while it shows, and its one timer runs only from the pointer's arrival until the tip shows. */
class TrayIconTooltip : public juce::Component, private juce::Timer
{
public:
    explicit TrayIconTooltip (juce::String text);
    ~TrayIconTooltip() override;

    /** The pointer came over the icon: the tip shows where it rests, after a moment. */
    void pointerEntered();
    /** The pointer left the icon, a button went down on it, or the icon went: the tip goes. */
    void dismiss();

    /** How long the pointer rests on the icon before the tip shows (the toolkit's own delay). */
    static constexpr int restMilliseconds = 700;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::String m_text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrayIconTooltip)
};
} // namespace Linkora
