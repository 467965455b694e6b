#pragma once

#include "ui/screens/imprinting/ImprintingScreen.h"
#include "MainWindowServices.h"
#include "StatusPanel.h"
#include "ui/screens/tray/AppMenuListener.h"
#include "ui/screens/ScreenHost.h"
#include "core/MainWindowState.h"
#include "core/SitRep.h"
#include "ui/toolkit/ReachableUnderBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace Linkora
{
namespace Platform
{
class IconifyWatch;
}
class BodyComponent;
class BodyHost;
class ImprintingHost;
class Modal;
class ModalBoxRunner;
class SitRepRouter;
class TrayMenuFlags;
class VornTheme;
class WindowFrame;
class WindowCommands;
class WindowStateMachine;

/**
    The program's only top-level window: a borderless, rounded, draggable window with a
    65-pixel header (device-name image, status panel) over a drawer that slides open to show
    the device body and the footer. One state value says where the program stands with the
    attached device; every modal box of the program runs inside it.

    A singleton created on first use under the main-window lock; while it exists it is the
    screens' host (ScreenHost), the one way a screen reaches it. Every member is for the
    message thread. Without a compositor the window is opaque: the corners outside its rounded
    shape are painted, and clicks there reach the window, not the desktop beneath.
*/
class MainWindow : public juce::TopLevelWindow,
                   public StatusPanelListener,
                   public AppMenuListener,
                   public ReachableUnderBoxes,
                   public ScreenHost,
                   private juce::Button::Listener,
                   private juce::MultiTimer,
                   private juce::KeyListener
{
public:
    static MainWindow* getInstance();
    static MainWindow* getInstanceWithoutCreating();
    static void deleteInstance();

    /** Replaces what the window asks of the rest of the program (start-up, tests). */
    void setServices (std::unique_ptr<MainWindowServices> services);
    MainWindowServices& getServices() { return *m_services; }

    //==============================================================================
    // The window's pieces, each doing its part of the window: callers use them directly.

    /** The header, the drawer with its footer and animation, the painting and dragging. */
    WindowFrame& getFrame() { return *m_frame; }
    /** The device body in the drawer and the theme it is drawn in. */
    BodyHost& getBodyHost() { return *m_bodyHost; }
    /** The set-up screen of a band that is not set up yet. */
    ImprintingHost& getImprinting() { return *m_imprinting; }
    /** Every modal box over the window, and the boxes held until the device is ready. */
    ModalBoxRunner& getBoxes() { return *m_boxes; }
    /** The state and what each state shows. */
    WindowStateMachine& getStates() { return *m_states; }
    /** Where a situation report ends up. */
    SitRepRouter& getSitReps() { return *m_sitReps; }
    /** What the user can do with the window itself (the drawer, the boxes it offers). */
    WindowCommands& getCommands() { return *m_commands; }
    /** The tray menu's flags, worked out from where the window stands. */
    TrayMenuFlags& getTrayMenu() { return *m_tray; }

    //==============================================================================
    // Sizes
    static constexpr int windowWidth = 721;
    static constexpr int openHeight = 446;
    static constexpr int closedHeight = 117;
    static constexpr int headerHeight = 65;
    static constexpr int drawerTravel = openHeight - closedHeight;
    static constexpr int drawerMs = 400;
    static constexpr int frameMs = 33;

    /** The timers, by id. */
    enum TimerId
    {
        drawerTimer = 1,
        readyStatusTimer = 2,
        pendingBoxTimer = 3,
        noDeviceTimer = 4,
        imprintingTimer = 5,
        chargeTimer = 6
    };

    /** What a click on the status panel's button does. */
    enum StatusAction
    {
        retryAction = 0,
        calibrateAction = 1,
        noAction = 2
    };

    //==============================================================================
    // States

    /** Sets one of the states and performs its actions; an unchanged state is ignored.
        From another thread (the firmware installer's), the change is posted to the message
        thread, as are those of setProgress and setStatusText. */
    void setState (MainWindowState state);
    MainWindowState getState() const;

    /** Eases the status panel's progress bar toward the target, 0.0 to 1.0. */
    void setProgress (double fraction);
    double getProgress() const;

    /** Shows a status text (a message key, or a translated text). */
    void setStatusText (const juce::String& text) override;
    /** Shows a status text that holds only for a moment ("Your settings have been saved."):
        after passingTextMs the panel shows again what the window's state shows. */
    void setPassingStatusText (const juce::String& text) override;
    static constexpr int passingTextMs = 6000;
    /** The frame's status panel (which the screens' texts go to). */
    StatusPanel& getStatusPanel();

    /** Re-derives the status text of a ready device. */
    void updateReadyStatus() override;
    void showChargeState (int chargeState) override;
    void statusButtonClicked() override;
    void passingTextEnded() override;

    //==============================================================================
    // On the desktop

    /** Brings the window in front of the others without taking the focus from a box; a
        hidden window first gets a new native window, as the constructor made it. */
    void bringToFront() override;
    /** Takes the window off the desktop (its native window and the toolkit's frame timer
        with it, which would otherwise wake the program at the display's refresh rate while
        nobody sees it); its state, bounds and boxes stay. bringToFront shows it again. */
    void hide();
    bool isHidden() const { return ! isOnDesktop(); }

    //==============================================================================
    // Devices, bodies and themes

    /** The one attached device from the device manager; none unless exactly one is attached.
        Screens ask for it through getScreenHost(), so that tests can supply their own. */
    VornObjectPtr<Device> getAttachedDevice() const override;
    VornTheme* getTheme() const override;
    /** A tab of the body came into view: the calibration tab answers the suggestion to
        calibrate, which then goes from the status. */
    void bodyTabShown (BodyComponent& tab);

    void setWebPageOpened (bool opened) { m_webPageOpened = opened; }
    bool isWebPageOpened() const { return m_webPageOpened; }

    //==============================================================================
    // Modal boxes

    /** Runs a modal box over the window and returns its result (ModalResult::noBox for
        none); the caller deletes the box. Every box of the screens runs through here. */
    int runModalBox (Modal* box) override;
    /** The window itself: boxes belong to it and centre on it. */
    juce::Component* getBoxOwner() override { return this; }

    //==============================================================================
    // The member page and the tray menu's items

    void launchMemberPage() override;
    void menuSettings() override;
    void menuAbout() override;
    void menuRestore() override;
    void menuReport() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** The header's menu opens with a box up: its Report and Quit stay within reach. */
    bool takesPressUnderBox (juce::Point<int> position, const juce::ModifierKeys& buttons) const override;
    void userTriedToCloseWindow() override;
    void minimisationStateChanged (bool minimised) override;
    void activeWindowStatusChanged() override;
    int getDesktopWindowStyleFlags() const override;

    /** One tick of a timer, by id (tests tick timers themselves). */
    void timerCallback (int timerId) override;
    /** A timer's period by id; 0 when it is not running. */
    using juce::MultiTimer::getTimerInterval;

private:
    MainWindow();
    ~MainWindow() override;

    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void hideLaterWhenMinimised();
    void trayHostLost();
    /** Watches the window's native window, anew each time it is put on the desktop. */
    void watchForMinimise();

    // The window's concerns, each in its own piece (handed out above). Declared in the order
    // they are built: each may use those before it.
    std::unique_ptr<MainWindowServices> m_services;
    std::unique_ptr<TrayMenuFlags> m_tray;
    std::unique_ptr<BodyHost> m_bodyHost;
    std::unique_ptr<WindowFrame> m_frame;
    std::unique_ptr<ImprintingHost> m_imprinting;
    std::unique_ptr<ModalBoxRunner> m_boxes;
    std::unique_ptr<WindowStateMachine> m_states;
    std::unique_ptr<SitRepRouter> m_sitReps;
    std::unique_ptr<WindowCommands> m_commands;
    bool m_webPageOpened = false;
    /** Hears the window manager minimise the window the moment it does. */
    std::unique_ptr<Platform::IconifyWatch> m_iconifyWatch;
    /** What the watch last heard: the window manager has the window iconified. */
    bool m_minimisedByWindowManager = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace Linkora
