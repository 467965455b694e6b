#include "TrayIconMenuLookAndFeel.h"
#include "ui/toolkit/InputLog.h"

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

void TrayIconMenuLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    InputLog::logPressesOn (window);
    InputLog::logKeysOf (window);
}
} // namespace Linkora
