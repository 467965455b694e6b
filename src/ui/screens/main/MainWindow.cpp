#include "MainWindow.h"
#include "BodyHost.h"
#include "ImprintingHost.h"
#include "ModalBoxRunner.h"
#include "PostToMainWindow.h"
#include "SitRepRouter.h"
#include "TrayMenuFlags.h"
#include "WindowCommands.h"
#include "WindowFrame.h"
#include "WindowStateMachine.h"

#include "platform/IconifyWatch.h"
#include "platform/WindowShape.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ProcessLocks.h"
#include "devices/DeviceManager.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/BatteryIndicator.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/ModalStacking.h"
#include "ui/toolkit/PointerPolling.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornTheme.h"

#include <utility>

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
MainWindow* instance = nullptr;
/** This minimise already told the log that the window stays in the task bar: a minimise is
    heard more than once (its own notice, the lost activation, the window manager's state). */
bool staysInTaskBarLogged = false;

/** A message key translated; other texts as they are. */
juce::String trText (const juce::String& text)
{
    return text.contains ("::") ? translate (text.toRawUTF8()) : text;
}
} // namespace

//==============================================================================
MainWindow* MainWindow::getInstance()
{
    const juce::ScopedLock lock (getMainWindowLock());
    if (instance == nullptr)
    {
        instance = new MainWindow();
        setScreenHost (instance);
    }
    return instance;
}

MainWindow* MainWindow::getInstanceWithoutCreating()
{
    const juce::ScopedLock lock (getMainWindowLock());
    return instance;
}

void MainWindow::deleteInstance()
{
    MainWindow* doomed = nullptr;
    {
        const juce::ScopedLock lock (getMainWindowLock());
        doomed = instance;
        instance = nullptr;
        if (doomed != nullptr)
            setScreenHost (nullptr);
    }
    delete doomed;
}

void MainWindow::setServices (std::unique_ptr<MainWindowServices> services)
{
    m_services = services != nullptr ? std::move (services) : std::make_unique<MainWindowServices>();
}

//==============================================================================
MainWindow::MainWindow() : juce::TopLevelWindow (applicationName, false), m_services (std::make_unique<MainWindowServices>())
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The pieces reach the window's timers, button and key handling through these.
    juce::MultiTimer& windowTimers = *this;
    juce::Button::Listener& buttons = *this;
    juce::KeyListener& keys = *this;
    m_tray = std::make_unique<TrayMenuFlags>();
    m_bodyHost = std::make_unique<BodyHost> (*this);
    m_frame = std::make_unique<WindowFrame> (*this, buttons, windowTimers, drawerTimer, *m_tray);
    m_bodyHost->setFrame (*m_frame);
    m_imprinting = std::make_unique<ImprintingHost> (*this, *m_bodyHost, m_frame->getStatusPanel(), windowTimers);
    m_boxes = std::make_unique<ModalBoxRunner> (*this, *m_frame, *m_imprinting, *m_tray, keys, windowTimers);
    m_states = std::make_unique<WindowStateMachine> (*this, *m_frame, *m_bodyHost, *m_imprinting, *m_boxes, *m_tray, windowTimers);
    m_sitReps = std::make_unique<SitRepRouter> (*this, *m_imprinting, *m_bodyHost, *m_states);
    m_commands = std::make_unique<WindowCommands> (*this, *m_frame, *m_bodyHost, *m_boxes);
    TrayMenuController::getInstance()->setListener (this);
    TrayMenuController::getInstance()->setTrayHostLostHandler ([this] { trayHostLost(); });
    // The toolkit looks at the window's state only when the window is next moved, resized or
    // deactivated, and a window manager may minimise the window while a box has the keys.
    // Shown again, likewise: the boxes come back with the window however it was restored.
    m_iconifyWatch = std::make_unique<Platform::IconifyWatch> ([this] (void*, bool iconified) {
        if (iconified == m_minimisedByWindowManager)
            return;
        m_minimisedByWindowManager = iconified;
        minimisationStateChanged (iconified);
    });
    // A box iconified by the window manager minimises the window and all its boxes.
    ModalStacking::setMinimiseHandler ([this] {
        if (auto* peer = getPeer(); peer != nullptr && ! peer->isMinimised())
            peer->setMinimised (true);
    });

    // Without a compositor the corners cannot be see-through: the window is opaque, of the
    // screen's own visual, and its shape cuts the corners.
    setOpaque (! Platform::canBlendWindows());
    m_frame->layoutFooter (*getTheme());
    m_frame->placeOnDesktop();
    watchForMinimise();

    addKeyListener (this);
    setWantsKeyboardFocus (true);
    // The window's keys work from the start, before the user first clicks into it.
    grabKeyboardFocus();
}

MainWindow::~MainWindow()
{
    for (int id : { (int) drawerTimer, (int) readyStatusTimer, (int) pendingBoxTimer, (int) noDeviceTimer, (int) imprintingTimer,
                    (int) chargeTimer })
        stopTimer (id);
    removeKeyListener (this);
    m_boxes->clearQueue();
    m_imprinting->tearDown();
    m_bodyHost->tearDown();
    // The pieces go in the reverse order of their making; the frame's widgets last but one.
    if (auto* tray = TrayMenuController::getInstance(); tray != nullptr)
    {
        tray->setListener (nullptr);
        tray->setTrayHostLostHandler (nullptr);
    }
    ModalStacking::setMinimiseHandler (nullptr);
    m_commands.reset();
    m_sitReps.reset();
    m_states.reset();
    m_boxes.reset();
    m_imprinting.reset();
    m_frame.reset();
    m_bodyHost.reset();
    m_tray.reset();
}

int MainWindow::getDesktopWindowStyleFlags() const
{
    return juce::ComponentPeer::windowAppearsOnTaskbar | (isOpaque() ? 0 : juce::ComponentPeer::windowIsSemiTransparent);
}

//==============================================================================
// The frame

StatusPanel& MainWindow::getStatusPanel() { return m_frame->getStatusPanel(); }

void MainWindow::resized()
{
    if (m_frame != nullptr)
        m_frame->resized();
}

void MainWindow::paint (juce::Graphics& g) { m_frame->paint (g, *getTheme(), m_bodyHost->getHeaderImage()); }
void MainWindow::paintOverChildren (juce::Graphics& g) { m_frame->paintOverChildren (g); }
bool MainWindow::hitTest (int x, int y) { return m_frame->hitTest (x, y); }
void MainWindow::mouseDown (const juce::MouseEvent& e) { m_frame->mouseDown (e); }
void MainWindow::mouseDrag (const juce::MouseEvent& e) { m_frame->mouseDrag (e, m_boxes->isBoxOpen()); }

void MainWindow::mouseUp (const juce::MouseEvent&)
{
    m_frame->mouseUp();
    m_bodyHost->grabFocus();
}

bool MainWindow::takesPressUnderBox (juce::Point<int> position, const juce::ModifierKeys& buttons) const
{
    return buttons.isPopupMenu() && position.y >= 0 && position.y < headerHeight;
}

void MainWindow::userTriedToCloseWindow()
{
    m_services->quit();
}

void MainWindow::minimisationStateChanged (bool minimised)
{
    // The boxes go out of sight with the window and wait there for the user's answer.
    ModalStacking::setOpenBoxesOnScreen (! minimised);
    if (minimised)
        hideLaterWhenMinimised();
    else
        staysInTaskBarLogged = false;
}

void MainWindow::activeWindowStatusChanged()
{
    // Most window managers minimise without the move or resize through which the toolkit
    // reports it; the window losing its activation is when to look.
    if (! isActiveWindow())
        hideLaterWhenMinimised();
    else
        staysInTaskBarLogged = false;
}

void MainWindow::hideLaterWhenMinimised()
{
    // Later, not from inside the native window's own event. Only while the tray icon is on the
    // screen, where a click on it brings the window back: without it, the task bar entry that
    // goes with the native window is the user's only way back.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<MainWindow> (this)] {
        if (window == nullptr || ! window->isOnDesktop())
            return;
        auto* peer = window->getPeer();
        if (peer == nullptr || ! peer->isMinimised())
        {
            staysInTaskBarLogged = false;
            return;
        }
        if (! TrayMenuController::getInstance()->isTrayIconOnScreen())
        {
            if (! std::exchange (staysInTaskBarLogged, true))
                LK_LOG (LogInfo, "the tray icon is not on the screen: the minimised window stays in the task bar\n");
            return;
        }
        staysInTaskBarLogged = false;
        window->hide();
    });
}

void MainWindow::watchForMinimise()
{
    // A native window put on the desktop starts out shown; the window manager may say so
    // before the watch hears it.
    m_minimisedByWindowManager = false;
    if (auto* peer = getPeer())
        m_iconifyWatch->watch (peer->getNativeHandle());
}

void MainWindow::hide()
{
    if (! isOnDesktop())
        return;
    LK_LOG (LogInfo, "the main window leaves the desktop while it is hidden\n");
    ModalStacking::takeOpenBoxesOffDesktop();
    removeFromDesktop();
    PointerPolling::pause();
}

void MainWindow::trayHostLost()
{
    // The icon that would bring the window back went with its host: the window comes back to
    // the task bar, minimised as the user left it, with its boxes.
    if (isOnDesktop())
        return;
    LK_LOG (LogInfo, "the main window returns to the task bar: its tray icon went away\n");
    m_frame->putOnDesktop();
    watchForMinimise();
    if (auto* peer = getPeer())
        peer->setMinimised (true);
}

bool MainWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0))
    {
        m_services->quit();
        return true;
    }
    return false;
}

void MainWindow::bringToFront()
{
    if (! isOnDesktop())
    {
        LK_LOG (LogInfo, "the main window returns to the desktop\n");
        PointerPolling::resume();
        m_frame->putOnDesktop();
        watchForMinimise();
        // The window's keys work again at once, as after the start.
        grabKeyboardFocus();
    }
    m_frame->bringToFront();
    // The boxes come back as they were, over the window, the last one opened taking the keys.
    ModalStacking::setOpenBoxesOnScreen (true);
    if (auto* top = juce::Component::getCurrentlyModalComponent())
        top->toFront (true);
}

//==============================================================================
// Buttons

void MainWindow::buttonClicked (juce::Button* button)
{
    if (m_imprinting->isActive() && button != &m_frame->getVersionLabel() && button != &m_frame->getFactoryResetButton())
        return;
    if (button == &m_frame->getDrawerButton())
        m_commands->drawerClicked();
    else if (button == &m_frame->getWebSiteButton())
        m_services->launchMemberPage();
    else if (button == &m_frame->getVersionLabel())
        m_commands->showVersionBox();
    else if (button == &m_frame->getFactoryResetButton())
        m_commands->confirmFactoryReset();
    else if (button == &m_frame->getHelpButton())
        m_commands->openHelp();
}

void MainWindow::menuSettings() { m_commands->openSettings(); }
void MainWindow::menuAbout() { m_commands->showVersionBox(); }
void MainWindow::menuRestore() { m_commands->requestEscapeHatch(); }
void MainWindow::menuReport() { m_commands->showReportBox(); }

void MainWindow::statusButtonClicked() { m_states->statusButtonClicked(); }
void MainWindow::passingTextEnded() { m_states->passingTextEnded(); }

void MainWindow::bodyTabShown (BodyComponent& tab)
{
    if (&tab == m_bodyHost->getCalibrationTab())
        m_states->calibrationTabShown();
}

//==============================================================================
// States

void MainWindow::setState (MainWindowState state)
{
    if (postedToMainWindow ([state] (MainWindow& window) { window.setState (state); }))
        return;
    m_states->setState (state);
}

MainWindowState MainWindow::getState() const { return m_states->getState(); }

void MainWindow::setProgress (double fraction)
{
    if (postedToMainWindow ([fraction] (MainWindow& window) { window.setProgress (fraction); }))
        return;
    getStatusPanel().setProgress ((float) juce::jlimit (0.0, 1.0, fraction));
}

double MainWindow::getProgress() const
{
    return m_frame->getStatusPanel().getProgressBar().getShownValue();
}

void MainWindow::setStatusText (const juce::String& text)
{
    if (postedToMainWindow ([text] (MainWindow& window) { window.setStatusText (text); }))
        return;
    getStatusPanel().setText (trText (text));
}

void MainWindow::setPassingStatusText (const juce::String& text)
{
    if (postedToMainWindow ([text] (MainWindow& window) { window.setPassingStatusText (text); }))
        return;
    getStatusPanel().setPassingText (trText (text), passingTextMs);
}

void MainWindow::updateReadyStatus() { m_states->updateReadyStatus(); }
void MainWindow::showChargeState (int chargeState) { m_states->showChargeState (chargeState); }

//==============================================================================
// Timers

void MainWindow::timerCallback (int timerId)
{
    switch (timerId)
    {
        case drawerTimer:
            m_frame->stepDrawer();
            break;
        case readyStatusTimer:
            m_states->updateReadyStatus();
            break;
        case pendingBoxTimer:
            m_boxes->poll();
            break;
        case noDeviceTimer:
            m_states->noDeviceNoticeDue();
            break;
        case imprintingTimer:
            m_imprinting->pollScreen();
            break;
        case chargeTimer:
            m_imprinting->pollCharge();
            break;
        default:
            stopTimer (timerId);
            break;
    }
}

//==============================================================================
// Devices, bodies and themes

VornTheme* MainWindow::getTheme() const { return m_bodyHost->getTheme(); }
VornObjectPtr<Device> MainWindow::getAttachedDevice() const
{
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    return devices != nullptr ? devices->getCurrentDevice() : VornObjectPtr<Device>();
}

//==============================================================================
// Modal boxes

int MainWindow::runModalBox (Modal* box) { return m_boxes->run (box); }
void MainWindow::launchMemberPage()
{
    // While a band is being set up, its member page is the set-up page, which needs the
    // band's own token (the first-use pictures' LOGIN comes here then).
    if (m_imprinting->isActive() && m_imprinting->getScreen()->launchVornNet())
        return;
    m_services->launchMemberPage();
}
} // namespace Linkora
