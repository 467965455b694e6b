#pragma once

#include "ui/screens/imprinting/ImprintingScreen.h"
#include "MainWindowServices.h"
#include "StatusPanel.h"
#include "ui/screens/AppMenuListener.h"
#include "ui/screens/ScreenHost.h"
#include "core/MainWindowState.h"
#include "core/SitRep.h"
#include "ui/toolkit/ReachableUnderBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace Linkora
{
class BodyComponent;
class BodyHost;
class ImprintingHost;
class Modal;
class ModalBoxRunner;
class SitRepRouter;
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
    /** What the user can do with the window itself (the drawer, the boxes it offers). */
    WindowCommands& getCommands() { return *m_commands; }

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
    StatusPanel& getStatusPanel();

    /** Re-derives the status text of a ready device. */
    void updateReadyStatus() override;
    juce::String uploadingText() const;
    juce::String uploadedText() const;
    juce::String noNewDataText() const;
    /** What the last sync of the device did: uploaded, or nothing new. */
    juce::String syncResultText (const DeviceFacts& device) const;
    void showChargeState (int chargeState) override;
    /** The error alert for an error pair and, on consent, a factory-reset request. */
    void offerFactoryReset (int errorNumber, int subCode);

    int getStatusAction() const;
    void setStatusAction (int action);
    bool isCalibrationSuggested() const;
    void statusButtonClicked() override;

    //==============================================================================
    // The frame

    /** Starts opening (true) or closing (false) the drawer. */
    void animateDrawer (bool open);
    void closeDrawer() { animateDrawer (false); }
    bool isDrawerOpening() const;
    bool isDrawerClosing() const;
    /** One frame of the drawer animation at the services' clock, as timer 1 takes it. */
    void stepDrawer();
    /** The height of the drawer animation `elapsedMs` into an opening or a closing. */
    static int drawerHeightAt (bool opening, juce::uint32 elapsedMs);

    /** The window's top-left corner on a parent area for the "xoffset" and "yoffset" options. */
    static juce::Point<int> placementFor (juce::Rectangle<int> parent, int xOffsetPercent, int yOffsetPercent);

    void setDrawerButtonEnabled (bool enabled);
    bool isDrawerButtonEnabled() const;
    juce::Button& getDrawerButton();
    juce::Button& getFactoryResetButton();
    juce::Component& getBatteryIndicator();
    juce::Component& getVersionLabel();
    juce::Component& getDeviceNameImage();
    bool isDimmed() const;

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

    /** Prepares the window for the current device. */
    void newDevice();
    /** The one attached device from the device manager; none unless exactly one is attached.
        Screens ask for it through getScreenHost(), so that tests can supply their own. */
    VornObjectPtr<Device> getAttachedDevice() const override;
    /** The theme of a device kind (the waiting window's for none). */
    static VornTheme* themeForKind (const juce::String& kindName);
    void setTheme (VornTheme* theme);
    VornTheme* getTheme() const override;
    /** The header drawn now: the theme's, or a new device's before its theme is applied. */
    const juce::Image& getHeaderImage() const;
    VornTheme* applyDeviceTheme (const DeviceFacts& device);
    /** Builds the body for the device unless the body is already for its kind. */
    void buildBody (const DeviceFacts& device);
    BodyComponent* getBody() const;
    /** The body's tab named "calibrate"; null when it has none. */
    BodyComponent* getCalibrationTab() const;
    /** A tab of the body came into view: the calibration tab answers the suggestion to
        calibrate, which then goes from the status. */
    void bodyTabShown (BodyComponent& tab);
    void setBodyNavigationLocked (bool locked);
    bool isBodyNavigationLocked() const;

    /** Calls the refresh hook of the body the window shows, if any. */
    void refreshBody();
    /** Calls the enter hook of the body the window shows, if any (its data may have changed). */
    void updateCurrentBody();

    void setImprintingScreen (std::unique_ptr<ImprintingScreen> screen);
    void removeImprintingScreen();
    bool isImprintingScreenActive() const;
    ImprintingScreen* getImprintingScreen() const;

    void setWebPageOpened (bool opened) { m_webPageOpened = opened; }
    bool isWebPageOpened() const { return m_webPageOpened; }

    //==============================================================================
    // Modal boxes

    /** Runs a modal box over the window and returns its result (ModalResult::noBox for
        none); the caller deletes the box. Every box of the screens runs through here. */
    int runModalBox (Modal* box) override;
    /** The window itself: boxes belong to it and centre on it. */
    juce::Component* getBoxOwner() override { return this; }
    /** Whether a box runs in the window now. */
    bool isModalBoxOpen() const;
    Modal* getRunningModalBox() const;

    /** Queues a box (taken over) behind those already held; `ready` says whether it may be
        shown, `itemCount` how much it has to show (nothing: it waits). */
    void queueModalBox (std::unique_ptr<Modal> box, bool ready, int itemCount);
    /** Updates what the box at the head of the queue says of itself. */
    void setPendingModalBoxReady (bool ready, int itemCount);
    bool hasPendingModalBox() const;
    int getNumPendingModalBoxes() const;
    bool isPendingModalBoxReady() const;
    int getPendingModalBoxItemCount() const;
    void setShowPendingModalBoxNow (bool now);
    bool isShowPendingModalBoxNow() const;
    /** Timer 3: the box at the head of the queue is shown on the second tick that finds it
        ready while the device is ready and no other box runs. */
    void pollPendingModalBox();
    /** Shows the box at the head of the queue now (when it is ready and a device is there)
        and takes it off the queue. */
    void showPendingModalBox();
    /** Looks at the queued box again after `intervalMs` (timer 3). */
    void startPendingModalBoxTimer (int intervalMs);

    //==============================================================================
    // Situation reports

    /** Offers the report to the imprinting screen, then the body, then shows it in the status
        panel or as an alert; answers the alert's result (0 when no alert was shown). */
    int showSitRep (const SitRep& report);
    /** showSitRep once the caller has returned to the message loop (the controller's routine
        hands reports over from inside its pass and must not wait on an alert). */
    void showSitRepLater (const SitRep& report);
    int alertFromSitRep (SitRep report);
    void showSitRepInStatus (const SitRep& report);
    /** Hands a web failure to the controller; it comes back through showSitRep. */
    void postSitRep (std::unique_ptr<WebException> failure);
    void launchMemberPage() override;

    //==============================================================================
    // The window's own actions: the footer buttons and the tray menu's items

    void showVersionBox();
    void confirmFactoryReset();
    void openHelp();
    void requestEscapeHatch();
    /** The escape hatch has been asked for: Restore leaves the tray menu until it is offered again. */
    void disableRestoreMenuItem();
    /** Whether the drawer button waits for the profile sync it asked for before opening. */
    bool isDrawerWaitingForProfileSync() const;
    void menuSettings() override;
    void menuAbout() override;
    void menuRestore() override;
    void menuReport() override;

    //==============================================================================
    bool isSensorSeenFirstUse (int sensorIndex) const;
    void setSensorSeenFirstUse (int sensorIndex);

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

    // The window's concerns, each in its own piece; the operations above delegate to them.
    // Declared in the order they are built: each may use those before it.
    std::unique_ptr<MainWindowServices> m_services;
    std::unique_ptr<BodyHost> m_bodyHost;
    std::unique_ptr<WindowFrame> m_frame;
    std::unique_ptr<ImprintingHost> m_imprinting;
    std::unique_ptr<ModalBoxRunner> m_boxes;
    std::unique_ptr<WindowStateMachine> m_states;
    std::unique_ptr<SitRepRouter> m_sitReps;
    std::unique_ptr<WindowCommands> m_commands;
    bool m_webPageOpened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace Linkora
