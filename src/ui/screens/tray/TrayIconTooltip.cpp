#include "TrayIconTooltip.h"

namespace Linkora
{
TrayIconTooltip::TrayIconTooltip (juce::String text) : juce::Component ("tooltip"), m_text (std::move (text))
{
    setOpaque (true);
    setAlwaysOnTop (true);
    // It paints its text itself, and names it for whoever reads the screen.
    setTitle (m_text);
}

TrayIconTooltip::~TrayIconTooltip()
{
    dismiss();
}

void TrayIconTooltip::pointerEntered()
{
    if (! isOnDesktop())
        startTimer (restMilliseconds);
}

void TrayIconTooltip::dismiss()
{
    stopTimer();
    if (isOnDesktop())
        removeFromDesktop();
    setVisible (false);
}

void TrayIconTooltip::timerCallback()
{
    stopTimer();
    // Where the pointer rests now: the host may have moved the icon meanwhile.
    const auto pointer = juce::Desktop::getMousePosition();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (pointer);
    if (display == nullptr)
        return;
    setBounds (getLookAndFeel().getTooltipBounds (m_text, pointer, display->userArea));
    setVisible (true);
    // Never focused and never in the way of a click: the pointer is on the icon, not on the tip.
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses
                  | juce::ComponentPeer::windowIgnoresMouseClicks);
    toFront (false);
}

void TrayIconTooltip::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, m_text, getWidth(), getHeight());
}
} // namespace Linkora
