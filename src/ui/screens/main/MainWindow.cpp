#include "MainWindow.h"
#include "BodyHost.h"
#include "ImprintingHost.h"
#include "ModalBoxRunner.h"
#include "PostToMainWindow.h"
#include "SitRepRouter.h"
#include "WindowCommands.h"
#include "WindowFrame.h"
#include "WindowStateMachine.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ProcessLocks.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceManager.h"
#include "ui/screens/TrayMenuController.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/BatteryIndicator.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
MainWindow* instance = nullptr;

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
    m_bodyHost = std::make_unique<BodyHost> (*this);
    m_frame = std::make_unique<WindowFrame> (*this, buttons, windowTimers, drawerTimer);
    m_bodyHost->setFrame (*m_frame);
    m_imprinting = std::make_unique<ImprintingHost> (*this, *m_bodyHost, m_frame->getStatusPanel(), windowTimers);
    m_boxes = std::make_unique<ModalBoxRunner> (*this, *m_frame, *m_imprinting, keys, windowTimers);
    m_states = std::make_unique<WindowStateMachine> (*this, *m_frame, *m_bodyHost, *m_imprinting, *m_boxes, windowTimers);
    m_sitReps = std::make_unique<SitRepRouter> (*this);
    m_commands = std::make_unique<WindowCommands> (*this, *m_boxes);
    TrayMenuController::getInstance()->setListener (this);

    // Without a compositor the corners cannot be see-through.
    setOpaque (! juce::Desktop::canUseSemiTransparentWindows());
    m_frame->layoutFooter (*getTheme());
    m_frame->placeOnDesktop();

    addKeyListener (this);
    setWantsKeyboardFocus (true);
    // The window's keys work from the start, before the user first clicks into it.
    grabKeyboardFocus();
    ModalBoxRunner::setTrayFlag (TrayMenuController::reportItem, true);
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
        tray->setListener (nullptr);
    m_commands.reset();
    m_sitReps.reset();
    m_states.reset();
    m_boxes.reset();
    m_imprinting.reset();
    m_frame.reset();
    m_bodyHost.reset();
}

juce::Point<int> MainWindow::placementFor (juce::Rectangle<int> parent, int xOffsetPercent, int yOffsetPercent)
{
    return WindowFrame::placementFor (parent, xOffsetPercent, yOffsetPercent);
}

int MainWindow::getDesktopWindowStyleFlags() const
{
    return juce::ComponentPeer::windowAppearsOnTaskbar | (isOpaque() ? 0 : juce::ComponentPeer::windowIsSemiTransparent);
}

//==============================================================================
// The frame

void MainWindow::setDrawerButtonEnabled (bool enabled) { m_frame->getDrawerButton().setEnabled (enabled); }
bool MainWindow::isDrawerButtonEnabled() const { return m_frame->getDrawerButton().isEnabled(); }
juce::Button& MainWindow::getDrawerButton() { return m_frame->getDrawerButton(); }
juce::Button& MainWindow::getFactoryResetButton() { return m_frame->getFactoryResetButton(); }
juce::Component& MainWindow::getBatteryIndicator() { return m_frame->getBatteryIndicator(); }
juce::Component& MainWindow::getVersionLabel() { return m_frame->getVersionLabel(); }
juce::Component& MainWindow::getDeviceNameImage() { return m_frame->getDeviceNameImage(); }
bool MainWindow::isDimmed() const { return m_frame->isDimmed(); }
StatusPanel& MainWindow::getStatusPanel() { return m_frame->getStatusPanel(); }

int MainWindow::drawerHeightAt (bool opening, juce::uint32 elapsedMs) { return WindowFrame::drawerHeightAt (opening, elapsedMs); }
void MainWindow::animateDrawer (bool open) { m_frame->animateDrawer (open); }
void MainWindow::stepDrawer() { m_frame->stepDrawer(); }
bool MainWindow::isDrawerOpening() const { return m_frame->isDrawerOpening(); }
bool MainWindow::isDrawerClosing() const { return m_frame->isDrawerClosing(); }

void MainWindow::resized()
{
    if (m_frame != nullptr)
        m_frame->resized();
}

void MainWindow::paint (juce::Graphics& g) { m_frame->paint (g, *getTheme(), getHeaderImage()); }
void MainWindow::paintOverChildren (juce::Graphics& g) { m_frame->paintOverChildren (g); }
bool MainWindow::hitTest (int x, int y) { return m_frame->hitTest (x, y); }
void MainWindow::mouseDown (const juce::MouseEvent& e) { m_frame->mouseDown (e); }
void MainWindow::mouseDrag (const juce::MouseEvent& e) { m_frame->mouseDrag (e, isModalBoxOpen()); }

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
    if (auto* box = getRunningModalBox())
        box->setVisible (! minimised);
    if (minimised)
        hideLaterWhenMinimised();
}

void MainWindow::activeWindowStatusChanged()
{
    // Most window managers minimise without the move or resize through which the toolkit
    // reports it; the window losing its activation is when to look.
    if (! isActiveWindow())
        hideLaterWhenMinimised();
}

void MainWindow::hideLaterWhenMinimised()
{
    // Later, not from inside the native window's own event. Only with a tray icon, which
    // brings the window back: without one, the task bar entry that goes with the native
    // window is the user's only way back.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<MainWindow> (this)] {
        if (window == nullptr || ! TrayMenuController::getInstance()->hasTrayIcon())
            return;
        if (auto* peer = window->getPeer(); peer != nullptr && peer->isMinimised())
            window->hide();
    });
}

void MainWindow::hide()
{
    if (! isOnDesktop())
        return;
    LK_LOG (LogInfo, "the main window leaves the desktop while it is hidden\n");
    if (auto* box = getRunningModalBox())
        box->setVisible (false);
    removeFromDesktop();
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
        m_frame->putOnDesktop();
        // The window's keys work again at once, as after the start.
        grabKeyboardFocus();
        if (auto* box = getRunningModalBox())
        {
            box->setVisible (true);
            box->toFront (true);
        }
    }
    m_frame->bringToFront();
}

//==============================================================================
// Buttons

void MainWindow::buttonClicked (juce::Button* button)
{
    if (isImprintingScreenActive() && button != &m_frame->getVersionLabel() && button != &m_frame->getFactoryResetButton())
        return;
    if (button == &m_frame->getDrawerButton())
        m_commands->drawerClicked();
    else if (button == &m_frame->getWebSiteButton())
        m_services->launchMemberPage();
    else if (button == &m_frame->getVersionLabel())
        showVersionBox();
    else if (button == &m_frame->getFactoryResetButton())
        confirmFactoryReset();
    else if (button == &m_frame->getHelpButton())
        openHelp();
}

void MainWindow::showVersionBox() { m_commands->showVersionBox(); }
void MainWindow::confirmFactoryReset() { m_commands->confirmFactoryReset(); }
void MainWindow::openHelp() { m_commands->openHelp(); }
void MainWindow::requestEscapeHatch() { m_commands->requestEscapeHatch(); }
bool MainWindow::isDrawerWaitingForProfileSync() const { return m_commands->isWaitingForProfileSync(); }
void MainWindow::menuSettings() { m_commands->openSettings(); }
void MainWindow::menuAbout() { showVersionBox(); }
void MainWindow::menuRestore() { requestEscapeHatch(); }
void MainWindow::menuReport() { m_commands->showReportBox(); }

void MainWindow::disableRestoreMenuItem()
{
    ModalBoxRunner::setTrayFlag (TrayMenuController::restoreItem, false);
}

void MainWindow::statusButtonClicked() { m_states->statusButtonClicked(); }

void MainWindow::bodyTabShown (BodyComponent& tab)
{
    if (&tab == getCalibrationTab())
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

void MainWindow::updateReadyStatus() { m_states->updateReadyStatus(); }
juce::String MainWindow::uploadingText() const { return m_states->uploadingText(); }
juce::String MainWindow::uploadedText() const { return m_states->uploadedText(); }
juce::String MainWindow::noNewDataText() const { return m_states->noNewDataText(); }
juce::String MainWindow::syncResultText (const DeviceFacts& device) const { return m_states->syncResultText (device); }
void MainWindow::showChargeState (int chargeState) { m_states->showChargeState (chargeState); }
void MainWindow::offerFactoryReset (int errorNumber, int subCode) { m_states->offerFactoryReset (errorNumber, subCode); }
int MainWindow::getStatusAction() const { return m_states->getStatusAction(); }
void MainWindow::setStatusAction (int action) { m_states->setStatusAction (action); }
bool MainWindow::isCalibrationSuggested() const { return m_states->isCalibrationSuggested(); }

//==============================================================================
// Timers

void MainWindow::timerCallback (int timerId)
{
    switch (timerId)
    {
        case drawerTimer:
            stepDrawer();
            break;
        case readyStatusTimer:
            updateReadyStatus();
            break;
        case pendingBoxTimer:
            pollPendingModalBox();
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

void MainWindow::newDevice() { m_states->newDevice(); }
VornTheme* MainWindow::themeForKind (const juce::String& kindName) { return BodyHost::themeForKind (kindName); }

VornTheme* MainWindow::getTheme() const { return m_bodyHost->getTheme(); }
VornObjectPtr<Device> MainWindow::getAttachedDevice() const
{
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    return devices != nullptr ? devices->getCurrentDevice() : VornObjectPtr<Device>();
}
const juce::Image& MainWindow::getHeaderImage() const { return m_bodyHost->getHeaderImage(); }
void MainWindow::setTheme (VornTheme* theme) { m_bodyHost->setTheme (theme); }
VornTheme* MainWindow::applyDeviceTheme (const DeviceFacts& device) { return m_bodyHost->applyDeviceTheme (device); }
void MainWindow::buildBody (const DeviceFacts& device) { m_bodyHost->buildBody (device); }
BodyComponent* MainWindow::getBody() const { return m_bodyHost->getBody(); }
BodyComponent* MainWindow::getCalibrationTab() const { return m_bodyHost->getCalibrationTab(); }
void MainWindow::setBodyNavigationLocked (bool locked) { m_bodyHost->setNavigationLocked (locked); }
bool MainWindow::isBodyNavigationLocked() const { return m_bodyHost->isNavigationLocked(); }
void MainWindow::refreshBody() { m_bodyHost->refresh(); }
void MainWindow::updateCurrentBody() { m_bodyHost->enter(); }

void MainWindow::setImprintingScreen (std::unique_ptr<ImprintingScreen> screen) { m_imprinting->setScreen (std::move (screen)); }
void MainWindow::removeImprintingScreen() { m_imprinting->removeScreen(); }
bool MainWindow::isImprintingScreenActive() const { return m_imprinting->isActive(); }
ImprintingScreen* MainWindow::getImprintingScreen() const { return m_imprinting->getScreen(); }

bool MainWindow::isSensorSeenFirstUse (int sensorIndex) const
{
    const auto device = getScreenHost().getAttachedDevice();
    return device != nullptr && device->getAttributeAsBoolean ((makeSensorKeyPrefix (sensorIndex + 1) + "seen-first-use").toRawUTF8(), false);
}

void MainWindow::setSensorSeenFirstUse (int sensorIndex)
{
    if (const auto device = getScreenHost().getAttachedDevice())
        device->setAttributeFromBoolean ((makeSensorKeyPrefix (sensorIndex + 1) + "seen-first-use").toRawUTF8(), true);
}

//==============================================================================
// Modal boxes

int MainWindow::runModalBox (Modal* box) { return m_boxes->run (box); }
bool MainWindow::isModalBoxOpen() const { return m_boxes->isBoxOpen(); }
Modal* MainWindow::getRunningModalBox() const { return m_boxes->getRunningBox(); }
void MainWindow::queueModalBox (std::unique_ptr<Modal> box, bool ready, int itemCount) { m_boxes->queue (std::move (box), ready, itemCount); }
void MainWindow::setPendingModalBoxReady (bool ready, int itemCount) { m_boxes->setHeadReady (ready, itemCount); }
bool MainWindow::hasPendingModalBox() const { return m_boxes->hasPending(); }
int MainWindow::getNumPendingModalBoxes() const { return m_boxes->getNumPending(); }
bool MainWindow::isPendingModalBoxReady() const { return m_boxes->isHeadReady(); }
int MainWindow::getPendingModalBoxItemCount() const { return m_boxes->getHeadItemCount(); }
void MainWindow::setShowPendingModalBoxNow (bool now) { m_boxes->setShowPendingNow (now); }
bool MainWindow::isShowPendingModalBoxNow() const { return m_boxes->isShowPendingNow(); }
void MainWindow::pollPendingModalBox() { m_boxes->poll(); }
void MainWindow::showPendingModalBox() { m_boxes->showPending(); }
void MainWindow::startPendingModalBoxTimer (int intervalMs) { m_boxes->startPolling (intervalMs); }

//==============================================================================
// Situation reports

int MainWindow::showSitRep (const SitRep& report) { return m_sitReps->show (report); }
void MainWindow::showSitRepLater (const SitRep& report) { m_sitReps->showLater (report); }
int MainWindow::alertFromSitRep (SitRep report) { return m_sitReps->alertFrom (std::move (report)); }
void MainWindow::showSitRepInStatus (const SitRep& report) { m_sitReps->showInStatus (report); }

void MainWindow::postSitRep (std::unique_ptr<WebException> failure)
{
    m_services->postSitRep (std::move (failure));
}

void MainWindow::launchMemberPage()
{
    m_services->launchMemberPage();
}
} // namespace Linkora
