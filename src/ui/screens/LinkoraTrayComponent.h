#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace Linkora
{
class TrayMenuController;

/** The tray icon; a click brings the main window forward, a right click opens the menu. */
class LinkoraTrayComponent : public juce::SystemTrayIconComponent
{
public:
    explicit LinkoraTrayComponent (TrayMenuController& menuController);

    void mouseDown (const juce::MouseEvent& event) override;

private:
    TrayMenuController& m_menuController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraTrayComponent)
};
} // namespace Linkora
