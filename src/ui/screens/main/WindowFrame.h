#pragma once

#include "StatusPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>

namespace Linkora
{
class AutowrapButton;
class BatteryIndicator;
class ImageComponent;
class MainWindow;
class TrayMenuFlags;
class VornDrawerButton;
class VornFooterButton;
class VornLabelButton;
class VornTheme;

/**
    The main window's frame: the header with its device-name image and status panel, the
    drawer that slides open under it with the footer (factory-reset, web-site, help and drawer
    buttons, battery indicator, version), the drawer animation, the painting of the rounded
    shape with its dimming, and dragging the window by its header. It owns these widgets and
    lays them out for a theme; what a click on them does is the window's. Message thread.
*/
class WindowFrame
{
public:
    /** Builds the widgets into `window` in the theme the window has now; `buttons` hears
        every footer button, `timers` runs the drawer animation and `tray` learns whether its
        Settings can open the drawer. */
    WindowFrame (MainWindow& window, juce::Button::Listener& buttons, juce::MultiTimer& timers, int drawerTimerId,
                 TrayMenuFlags& tray);
    ~WindowFrame();

    /** Places the window on the primary display by the "xoffset" and "yoffset" options and
        puts it on the desktop. */
    void placeOnDesktop();
    /** Gives the window a native window with its style, title and icon, where it stands. */
    void putOnDesktop();

    /** The window's top-left corner on a parent area for the "xoffset" and "yoffset" options. */
    static juce::Point<int> placementFor (juce::Rectangle<int> parent, int xOffsetPercent, int yOffsetPercent);

    //==============================================================================
    /** Gives the footer buttons the theme and lays the footer out again. */
    void layoutFooter (const VornTheme& theme);
    /** The battery indicator in the theme, with the version label beside it. */
    void restartBattery (const VornTheme& theme);
    /** Shows the battery (a theme that has battery images) with the version beside it. */
    void showBattery();
    /** The no-device footer: no battery, the version at the footer's start, no factory reset. */
    void showNoDeviceFooter();
    void placeDeviceNameImage (const juce::String& imageName);

    //==============================================================================
    /** Starts opening (true) or closing (false) the drawer. */
    void animateDrawer (bool open);
    /** One frame of the drawer animation at the services' clock, as timer 1 takes it. */
    void stepDrawer();
    bool isDrawerOpening() const { return m_opening; }
    bool isDrawerClosing() const { return m_closing; }
    /** Whether the tray's Settings can open the drawer: closed, with its button there to open it. */
    bool canTrayOpenDrawer() const;
    /** The height of the drawer animation `elapsedMs` into an opening or a closing. */
    static int drawerHeightAt (bool opening, juce::uint32 elapsedMs);
    /** The window's size changed: the drawer follows it. */
    void resized();
    /** Cuts the window to its rounded shape (after a resize, and once it is on the desktop). */
    void shapeWindow();

    //==============================================================================
    void paint (juce::Graphics& g, const VornTheme& theme, const juce::Image& headerImage) const;
    void paintOverChildren (juce::Graphics& g);
    bool hitTest (int x, int y);
    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e, bool boxOpen);
    void mouseUp();
    void bringToFront();

    void setDimmed (bool dimmed);
    bool isDimmed() const { return m_dim; }

    //==============================================================================
    StatusPanel& getStatusPanel() { return *m_statusPanel; }
    juce::Component& getDrawerContent() { return m_drawerContent; }
    VornDrawerButton& getDrawerButton() { return *m_drawerButton; }
    AutowrapButton& getFactoryResetButton() { return *m_factoryReset; }
    BatteryIndicator& getBatteryIndicator() { return *m_battery; }
    VornLabelButton& getVersionLabel() { return *m_version; }
    ImageComponent& getDeviceNameImage() { return *m_deviceName; }
    juce::Button& getWebSiteButton();
    juce::Button& getHelpButton();

private:
    /** The version label at `x` in the footer, within the footer's left column. */
    void placeVersion (int x);

    MainWindow& m_window;
    juce::MultiTimer& m_timers;
    const int m_drawerTimerId;
    TrayMenuFlags& m_tray;

    bool m_opening = false, m_closing = false, m_painted = true, m_dim = false, m_dragging = false, m_inDrawerStep = false;
    juce::uint32 m_animationStart = 0;
    std::optional<juce::uint32> m_lastFrame;

    juce::ComponentDragger m_dragger;
    juce::ComponentBoundsConstrainer m_constrainer;

    std::unique_ptr<StatusPanel> m_statusPanel;
    std::unique_ptr<ImageComponent> m_deviceName;
    juce::Component m_drawer, m_drawerContent;
    std::unique_ptr<AutowrapButton> m_factoryReset;
    std::unique_ptr<VornFooterButton> m_webSite, m_help;
    std::unique_ptr<BatteryIndicator> m_battery;
    std::unique_ptr<VornLabelButton> m_version;
    /** The version's font at its full size, before it is fitted to the footer's room. */
    juce::Font m_versionFont;
    /** How tall the footer's Latin letters stand: a fitted version stands no lower. */
    float m_versionLeastInk = 0.0f;
    std::unique_ptr<VornDrawerButton> m_drawerButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowFrame)
};
} // namespace Linkora
