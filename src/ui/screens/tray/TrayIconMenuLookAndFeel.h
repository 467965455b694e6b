#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/** The tray menu's look (the header's menu is the same menu): a plain fill of the popup-menu
    background colour, apart from the skin the program's own windows wear, and the language's
    own font, the one the program's lists use, so that every language's letters show. */
class TrayIconMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    /** Has the presses and keys that reach the menu logged (InputLog). */
    void preparePopupMenuWindow (juce::Component& window) override;
};
} // namespace Linkora
