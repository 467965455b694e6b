#include "TrayIconMenuLookAndFeel.h"

namespace Linkora
{
void TrayIconMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font TrayIconMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (15.0f);
}
} // namespace Linkora
