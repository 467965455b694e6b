/*
 * Sets two popup menu colours and takes the menu's font from VornFonts; everything else is left to
 * LookAndFeel_V4.
 */
#include "ImprintMenuLookAndFeel.h"

#include "ui/toolkit/VornFonts.h"

namespace Linkora
{
ImprintMenuLookAndFeel::ImprintMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (255, 255, 255));
    setColour (juce::PopupMenu::textColourId, juce::Colour (102, 102, 102));
}

juce::Font ImprintMenuLookAndFeel::getPopupMenuFont()
{
    return VornFonts::getFont (6, false, 12.0f);
}
} // namespace Linkora
