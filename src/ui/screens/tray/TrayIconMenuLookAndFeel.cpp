#include "TrayIconMenuLookAndFeel.h"
#include "ui/toolkit/InputLog.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
void TrayIconMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font TrayIconMenuLookAndFeel::getPopupMenuFont()
{
    // The font the program's lists draw their rows in, the language's own face, at the menu's
    // own size: the toolkit's default font has no Chinese, Japanese or Korean glyphs and draws
    // each as an empty box. The fonts are built before any window opens.
    const auto* listFont = VornFonts::m_gothamMedium12a;
    if (listFont == nullptr)
        return juce::Font (15.0f);
    return VornLookAndFeel::adjustForFace (*listFont).withHeight (15.0f);
}

void TrayIconMenuLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    InputLog::logPressesOn (window);
    InputLog::logKeysOf (window);
}
} // namespace Linkora
