#pragma once

#include "ui/toolkit/ReachableUnderBoxes.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace Linkora
{
class TrayMenuController;

/** The tray icon; a click brings the main window forward, a right click opens the menu,
    also while a box is up. */
class LinkoraTrayComponent : public juce::SystemTrayIconComponent,
                             public ReachableUnderBoxes,
                             private juce::Timer
{
public:
    explicit LinkoraTrayComponent (TrayMenuController& menuController);

    void mouseDown (const juce::MouseEvent& event) override;
    bool takesPressUnderBox (juce::Point<int> position, const juce::ModifierKeys& buttons) const override;

    /** The size the icon asks of the tray host: the usual panel's icon size. */
    static constexpr int iconSize = 22;

private:
    void timerCallback() override;
    void askToBeMeasured();

    TrayMenuController& m_menuController;
    static constexpr int remeasureDelayMs = 250;
    static constexpr int maxSizeChecks = 12;
    static constexpr int maxRemeasureRequests = 3;
    int m_sizeChecks = 0, m_remeasureRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraTrayComponent)
};
} // namespace Linkora
