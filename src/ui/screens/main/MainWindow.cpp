#include "MainWindow.h"

#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ProcessConstants.h"
#include "core/ProcessLocks.h"
#include "core/ResourceRegistry.h"
#include "core/ResultCodes.h"
#include "devices/AttributeKeys.h"
#include "platform/MessageLoopWake.h"
#include "ui/screens/TrayMenuController.h"
#include "ui/screens/tabs/TabbedBody.h"
#include "ui/toolkit/AutowrapButton.h"
#include "ui/toolkit/BatteryIndicator.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/LabelButtons.h"
#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/ThemedButtons.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
MainWindow* instance = nullptr;

const juce::Colour footerGrey (119, 119, 119);
const juce::Colour dimColour (0xff202020);
constexpr float cornerRadius = 10.0f;
constexpr int footerX = 25;
constexpr int footerY = 329;
constexpr int batteryBottom = 362;
constexpr int drawerButtonClosedLookBelow = 224;
constexpr int readyStatusMs = 400;
constexpr int pendingBoxMs = 200;
constexpr int noDeviceNoticeMs = 3000;
constexpr int imprintingPollMs = 300;
constexpr int chargePollMs = 100;
constexpr int chargeFirstWaitMs = 3000;
constexpr unsigned int imprintComplete = 100;
constexpr int resetTurnMs = 4000;
constexpr int updateTurnMs = 2000;
/** The result of a box that the program itself ended. */
constexpr int endedByProgram = 0;

/** Which factory-reset sub-code each plug-in code of error 52 stands for. */
int resetSubCodeFor (int pluginCode)
{
    switch (pluginCode)
    {
        case -102: return 4;
        case -101: return 5;
        case -100: return 6;
        default: return pluginCode;
    }
}

juce::String tr (const char* key)
{
    return translate (key);
}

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
        instance = new MainWindow();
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
    if (themeRegistry().empty())
        buildThemeRegistry();
    m_theme = findTheme ("default");
    jassert (m_theme != nullptr);
    m_headerImage = m_theme->getHeaderImage();

    m_statusPanel = std::make_unique<StatusPanel> (*this);
    m_statusPanel->setBounds (285, 18, 384, 32);
    addAndMakeVisible (*m_statusPanel);

    m_deviceName = std::make_unique<ImageComponent> (juce::Image());
    addAndMakeVisible (*m_deviceName);
    placeDeviceNameImage ("device_name_empty_png");

    m_drawer.setBounds (0, headerHeight, windowWidth, openHeight - headerHeight);
    m_drawerContent.setBounds (0, 0, windowWidth, openHeight - headerHeight);
    m_drawer.setInterceptsMouseClicks (false, true);
    m_drawerContent.setInterceptsMouseClicks (false, true);
    m_drawer.addAndMakeVisible (m_drawerContent);
    addAndMakeVisible (m_drawer);

    const juce::Font footerFont (*ThemeFonts::shared (ThemeFonts::Shared::gothamBook12));
    m_factoryReset = std::make_unique<AutowrapButton> (tr ("MainWindow::factory-reset"), footerFont, footerGrey, footerGrey.darker());
    m_factoryReset->setWantsKeyboardFocus (false);
    m_factoryReset->setAlwaysOnTop (true);
    m_drawerContent.addChildComponent (*m_factoryReset);

    m_webSite = std::make_unique<VornFooterButton> (m_theme, VornTheme::webSiteButtonKey, tr (VornTheme::webSiteButtonKey), juce::String());
    m_help = std::make_unique<VornFooterButton> (m_theme, "MainWindow::help", tr ("MainWindow::help"), juce::String());
    m_drawerButton = std::make_unique<VornDrawerButton> ("MainWindow::drawer-button", m_theme);
    m_drawerButton->setClickingTogglesState (false);
    for (auto* button : { (juce::Button*) m_webSite.get(), (juce::Button*) m_help.get(), (juce::Button*) m_drawerButton.get() })
    {
        button->setWantsKeyboardFocus (false);
        m_drawerContent.addAndMakeVisible (*button);
    }

    m_battery = std::make_unique<BatteryIndicator> (*m_theme);
    m_battery->setTopLeftPosition (footerX, batteryBottom - m_battery->getHeight());
    m_drawerContent.addChildComponent (*m_battery);

    const juce::String version (ConfigFile::exists() ? ConfigFile::getInstance()->getDisplayedAppVersion() : juce::String (applicationVersion));
    m_version = std::make_unique<VornLabelButton> (tr ("MainWindow::v%s").replace ("%s", version), footerFont, footerGrey,
                                                   footerGrey.darker(), false);
    m_version->setHeight (52);
    m_version->setTopLeftPosition (footerX, footerY);
    m_version->setWantsKeyboardFocus (false);
    m_drawerContent.addAndMakeVisible (*m_version);

    for (auto* button : { (juce::Button*) m_factoryReset.get(), (juce::Button*) m_webSite.get(), (juce::Button*) m_help.get(),
                          (juce::Button*) m_version.get(), (juce::Button*) m_drawerButton.get() })
        button->addListener (this);

    // Without a compositor the corners cannot be see-through.
    setOpaque (! juce::Desktop::canUseSemiTransparentWindows());
    layoutFooter();

    // Placement: centred, moved by the offsets the user set (per cent of the free room).
    const auto parent = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                            ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                            : juce::Rectangle<int> (0, 0, 1024, 768);
    int offsets[2] = { 0, 0 };
    const char* names[2] = { "xoffset", "yoffset" };
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            offsets[i] = Options::getInstance()->getIntOption (names[i]);
        }
        catch (...)
        {
            LK_LOG (LogInfo, "%s not found in .INI\n", names[i]);
        }
    }
    const auto topLeft = placementFor (parent, offsets[0], offsets[1]);
    LK_LOG (LogDebug, "final topLeftX = %d; final topLeftY = %d\n", topLeft.x, topLeft.y);
    setBounds (topLeft.x, topLeft.y, windowWidth, openHeight);
    getProperties().set ("radius", (double) cornerRadius);
    setVisible (true);
    addKeyListener (this);
    setWantsKeyboardFocus (true);
    putOnDesktop();
    setTrayFlag (TrayMenuController::reportItem, true);
}

void MainWindow::putOnDesktop()
{
    addToDesktop (getDesktopWindowStyleFlags());
    if (auto* peer = getPeer())
        peer->setTitle (applicationName);
    if (hasResource ("icon_32x32_png"))
        if (auto* peer = getPeer())
            peer->setIcon (getResourceImage ("icon_32x32_png"));
    // The window's keys work from the start, before the user first clicks into it.
    grabKeyboardFocus();
}

MainWindow::~MainWindow()
{
    for (int id : { (int) drawerTimer, (int) readyStatusTimer, (int) pendingBoxTimer, (int) noDeviceTimer, (int) imprintingTimer,
                    (int) chargeTimer })
        stopTimer (id);
    removeKeyListener (this);
    m_heldBoxes.clear();
    m_imprinting.reset();
    if (m_headerComponent != nullptr)
        removeChildComponent (m_headerComponent);
    m_calibrationTab = nullptr;
    m_body.reset();
}

juce::Point<int> MainWindow::placementFor (juce::Rectangle<int> parent, int xOffsetPercent, int yOffsetPercent)
{
    // An offset beyond half the free room is taken as none; a positive y offset moves up.
    const auto usable = [] (int percent) { return percent > 50 || percent < -50 ? 0 : percent; };
    const int freeX = parent.getWidth() - windowWidth, freeY = parent.getHeight() - openHeight;
    const int centreX = parent.getX() + freeX / 2, centreY = parent.getY() + freeY / 2;
    const int offsetX = usable (xOffsetPercent) * freeX / 100, offsetY = usable (yOffsetPercent) * freeY / 100;
    LK_LOG (LogDebug, "unmodified topLeftX = %d; unmodified topLeftY = %d\n", centreX, centreY);
    LK_LOG (LogDebug, "offsetX = %d; offsetY = %d\n", offsetX, offsetY);
    return { centreX + offsetX, centreY - offsetY };
}

int MainWindow::getDesktopWindowStyleFlags() const
{
    return juce::ComponentPeer::windowAppearsOnTaskbar | (isOpaque() ? 0 : juce::ComponentPeer::windowIsSemiTransparent);
}

//==============================================================================
void MainWindow::layoutFooter()
{
    m_webSite->setTheme (m_theme);
    m_help->setTheme (m_theme);
    m_drawerButton->setTheme (m_theme);
    const bool band = juce::String (m_theme->getName()).equalsIgnoreCase ("torvane");
    const int right = band ? 709 : 677, bottom = band ? 371 : 369, gap = band ? 12 : 11;
    m_webSite->setTopLeftPosition (right - m_webSite->getWidth(), bottom - m_webSite->getHeight());
    m_help->setTopLeftPosition (m_webSite->getX() - gap - m_help->getWidth(), m_webSite->getY());
    const int drawerX = band ? m_theme->getSideNavBounds().getWidth() + 30 : (windowWidth - m_drawerButton->getWidth()) / 2;
    m_drawerButton->setTopLeftPosition (drawerX, m_webSite->getY());
    m_drawerButton->setVisible (m_theme->hasDevice());

    const int widthLimit = m_theme->getSideNavBounds().getWidth() - 45;
    m_factoryReset->setFixedWidth (widthLimit);
    m_factoryReset->setSize (widthLimit, 10);
    m_factoryReset->setAnchor (AutowrapButton::anchorBottom, footerX, footerY);
}

void MainWindow::placeDeviceNameImage (const juce::String& imageName)
{
    m_deviceName->setImage (imageName.toRawUTF8());
    m_deviceName->setTopLeftPosition (15, (headerHeight - m_deviceName->getHeight()) / 2);
    m_deviceName->repaint();
}

void MainWindow::setDrawerButtonEnabled (bool enabled)
{
    m_drawerButton->setEnabled (enabled);
}

bool MainWindow::isDrawerButtonEnabled() const
{
    return m_drawerButton->isEnabled();
}

juce::Button& MainWindow::getDrawerButton() { return *m_drawerButton; }
juce::Button& MainWindow::getFactoryResetButton() { return *m_factoryReset; }
juce::Component& MainWindow::getBatteryIndicator() { return *m_battery; }
juce::Component& MainWindow::getVersionLabel() { return *m_version; }
juce::Component& MainWindow::getDeviceNameImage() { return *m_deviceName; }

void MainWindow::setTrayFlag (int item, bool enabled)
{
    TrayMenuController::getInstance()->setItemEnabled ((TrayMenuController::Item) item, enabled);
}

//==============================================================================
// The drawer

int MainWindow::drawerHeightAt (bool opening, juce::uint32 elapsedMs)
{
    // Eases out: fast at first, slowing to a stop at the far end.
    if (elapsedMs >= (juce::uint32) drawerMs)
        return opening ? openHeight : closedHeight;
    const double rest = 1.0 - (double) elapsedMs / drawerMs;
    const int travelled = (int) (drawerTravel * (1.0 - rest * rest));
    return opening ? closedHeight + travelled : openHeight - travelled;
}

void MainWindow::animateDrawer (bool open)
{
    if (open)
    {
        setTrayFlag (TrayMenuController::settingsItem, false);
        if (getHeight() >= openHeight || m_opening)
            return;
    }
    else if (getHeight() <= closedHeight || m_closing)
    {
        return;
    }
    m_opening = open;
    m_closing = ! open;
    m_animationStart = m_services->now();
    m_lastFrame.reset();
    startTimer (drawerTimer, 1);
}

void MainWindow::stepDrawer()
{
    // A new frame only once the last one was painted, and at most one per frameMs.
    if (m_inDrawerStep || ! m_painted)
        return;
    const juce::ScopedValueSetter<bool> guard (m_inDrawerStep, true);
    const juce::uint32 t = m_services->now() - m_animationStart;
    if (m_lastFrame.has_value() && t - *m_lastFrame < (juce::uint32) frameMs)
        return;
    m_lastFrame = t;

    int height = openHeight;
    if (m_opening || m_closing)
    {
        height = drawerHeightAt (m_opening, t);
        if (t >= (juce::uint32) drawerMs)
            m_opening = m_closing = false;
    }
    m_painted = false;
    setSize (getWidth(), height);
    repaint();
    if (! m_opening && ! m_closing)
    {
        stopTimer (drawerTimer);
        setTrayFlag (TrayMenuController::settingsItem,
                     getHeight() < closedHeight + 1 && m_drawerButton->isVisible() && m_drawerButton->isEnabled());
    }
}

void MainWindow::resized()
{
    const bool closedLook = getHeight() < drawerButtonClosedLookBelow;
    if (m_drawerButton->getToggleState() != closedLook)
        m_drawerButton->setToggleState (closedLook, juce::dontSendNotification);
    m_drawer.setBounds (0, headerHeight, windowWidth, juce::jmax (0, getHeight() - headerHeight));
    m_drawerContent.setTopLeftPosition (0, getHeight() - openHeight);
}

//==============================================================================
// Painting and the mouse

void MainWindow::paint (juce::Graphics& g)
{
    const int h = getHeight();
    if (isOpaque())
        g.fillAll (juce::Colours::white);
    juce::Path shape;
    shape.addRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
    g.reduceClipRegion (shape);
    g.fillAll (juce::Colour (251, 251, 250));
    const auto background = m_theme->getBodyImage();
    if (background.isValid() && h > headerHeight)
        g.drawImage (background, 0, headerHeight, windowWidth, h - headerHeight, 0, openHeight - h, windowWidth, h - headerHeight);
    if (m_headerImage.isValid())
        g.drawImageAt (m_headerImage, 0, 0);
    if (h < openHeight)
    {
        const auto edge = m_theme->getHeaderShadowImage();
        if (edge.isValid())
            g.drawImageAt (edge, 0, headerHeight);
    }
}

void MainWindow::paintOverChildren (juce::Graphics& g)
{
    if (m_dim)
    {
        g.setColour (dimColour.withAlpha (0.8f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
    }
    m_painted = true;
}

bool MainWindow::hitTest (int x, int y)
{
    // Clicks outside the painted shape go to the window beneath.
    if (isCurrentlyBlockedByAnotherModalComponent() || y < headerHeight)
        return true;
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);
        if (child->isVisible() && child->getBounds().contains (x, y))
        {
            const auto local = child->getLocalPoint (this, juce::Point<int> (x, y));
            if (child->hitTest (local.x, local.y))
                return true;
        }
    }
    const int fromLeft = x, fromRight = getWidth() - x, fromBottom = getHeight() - y;
    if (fromBottom < 7 && (fromLeft < 7 || fromRight < 7))
        return true;
    return fromLeft < 4 || fromRight < 4 || fromBottom < 4;
}

void MainWindow::mouseDown (const juce::MouseEvent& e)
{
    toFront (false);
    if (e.getPosition().y >= headerHeight)
        return;
    m_constrainer.setMinimumOnscreenAmounts (openHeight, 100, headerHeight, 100);
    m_dragger.startDraggingComponent (this, e);
    m_dragging = true;
}

void MainWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (m_dragging && ! isModalBoxOpen())
        m_dragger.dragComponent (this, e, &m_constrainer);
}

void MainWindow::mouseUp (const juce::MouseEvent&)
{
    m_dragging = false;
    if (m_body != nullptr)
        m_body->grabFocus();
}

void MainWindow::userTriedToCloseWindow()
{
    m_services->quit();
}

void MainWindow::minimisationStateChanged (bool minimised)
{
    if (m_runningBox != nullptr)
        m_runningBox->setVisible (! minimised);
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
    if (m_runningBox != nullptr)
        m_runningBox->setVisible (false);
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
        putOnDesktop();
        if (m_runningBox != nullptr)
        {
            m_runningBox->setVisible (true);
            m_runningBox->toFront (true);
        }
    }
    setVisible (true);
    toFront (false);
}

//==============================================================================
// Buttons

void MainWindow::buttonClicked (juce::Button* button)
{
    if (isImprintingScreenActive() && button != m_version.get() && button != m_factoryReset.get())
        return;
    if (button == m_drawerButton.get())
    {
        if (m_opening || m_closing)
            return;
        if (getHeight() <= closedHeight)
            animateDrawer (true);
        else
            closeDrawer();
    }
    else if (button == m_webSite.get())
    {
        m_services->launchMemberPage();
    }
}

void MainWindow::statusButtonClicked()
{
    const int action = m_statusAction;
    if (action == retryAction)
    {
        m_statusAction = noAction;
        setTrayFlag (TrayMenuController::settingsItem, false);
        setDrawerButtonEnabled (false);
        m_services->requestRetry();
    }
    else if (action == calibrateAction)
    {
        m_calibrationSuggested = false;
        m_statusAction = noAction;
        startTimer (readyStatusTimer, readyStatusMs);
        // MORE leads to the calibration itself, not to whichever tab was last open.
        if (m_calibrationTab != nullptr)
            if (auto* tabbed = dynamic_cast<TabbedBody*> (m_body.get()))
                tabbed->showTab ("calibrate");
        animateDrawer (true);
    }
}

void MainWindow::bodyTabShown (BodyComponent& tab)
{
    if (&tab == m_calibrationTab && m_calibrationSuggested)
    {
        m_calibrationSuggested = false;
        updateReadyStatus();
    }
}

//==============================================================================
// States

bool MainWindow::postedToMessageThread (std::function<void (MainWindow&)> change)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        return false;
    // Components are not for other threads: the change is made where they live, on the window
    // that exists then (none after shutdown).
    juce::MessageManager::callAsync ([change = std::move (change)] {
        if (auto* window = getInstanceWithoutCreating())
            change (*window);
    });
    return true;
}

void MainWindow::setState (MainWindowState state)
{
    if (postedToMessageThread ([state] (MainWindow& window) { window.setState (state); }))
        return;
    LK_LOG (LogInfo, "MainWindow::setState(), m_state = %s, state = %s\n", getStateName (m_state), getStateName (state));
    if (state == m_state)
    {
        LK_LOG (LogDebug, "setState, No State Change, exiting\n");
        return;
    }
    LK_LOG (LogInfo, "setState %s\n", getStateName (state));
    setTrayFlag (TrayMenuController::restoreItem, false);
    m_state = state;

    if (showPlainState (state))
        return;

    auto& panel = *m_statusPanel;
    switch (state)
    {
        case MainWindowState::NoConfigFile:
            m_statusAction = retryAction;
            panel.setTextWithButton (tr ("MainWindow::no-internet-connection"), tr ("ButtonText::TRY AGAIN"));
            break;
        case MainWindowState::NoDevice:
            panel.setText (tr ("MainWindow::starting-up"));
            showNoDevice (true);
            break;
        case MainWindowState::ExpectingDevice:
            panel.setText (tr ("MainWindow::starting-up"));
            showNoDevice (false);
            break;
        case MainWindowState::PreparingDevice:
            panel.setText (tr ("MainWindow::starting-up"));
            LK_LOG (LogInfo, "Device discovered, preparing.\n");
            endShownHeldBox();
            setTrayFlag (TrayMenuController::settingsItem, false);
            setDrawerButtonEnabled (false);
            break;
        case MainWindowState::MultipleDevices:
            if (auto box = m_services->makeMultipleDevicesBox())
                runModalBox (box.get());
            // Put away with the devices still there: the panel keeps saying why nothing happens.
            if (m_state == MainWindowState::MultipleDevices)
                panel.setText (tr ("MainWindow::multiple-devices"));
            break;
        case MainWindowState::ResettingDevice:
            if (m_body != nullptr)
                m_body->exit();
            setBodyNavigationLocked (true);
            repaint();
            stopTimer (pendingBoxTimer);
            stopTimer (chargeTimer);
            if (m_imprinting != nullptr)
                m_imprinting->rebuildPages();
            panel.setAlternatingProgressText (tr ("MainWindow::factory-reset-in-progress"), tr ("MainWindow::do-not-remove-device"),
                                              resetTurnMs, 0.0f);
            m_factoryReset->setVisible (false);
            setTrayFlag (TrayMenuController::settingsItem, false);
            setDrawerButtonEnabled (false);
            closeDrawer();
            break;
        case MainWindowState::DeviceReady:
            deviceReady();
            break;
        case MainWindowState::DeviceError:
            deviceError();
            break;
        case MainWindowState::FirmwareOsIncompatible:
            runAndQuit (m_services->makeErrorAlert (91, -1));
            break;
        case MainWindowState::ImprintingReady:
            imprintingReady();
            break;
        case MainWindowState::Starting:
        case MainWindowState::NewDevice:
        default:
            LK_LOG (LogError, "unknown device state %d\n", (int) state);
            break;
    }
}

namespace
{
/** A state whose only actions are a status text and, for some, closing the drawer. */
struct PlainState
{
    MainWindowState state;
    int mode;          // StatusPanel::textMode, progressMode or alternatingProgressMode
    const char* key;   // null: the uploading text of the device's kind
    bool closesDrawer;
};

constexpr PlainState plainStates[] = {
    { MainWindowState::ConnectingToInternet, StatusPanel::textMode, "MainWindow::connecting-to-vornnet", false },
    { MainWindowState::DownloadingSoftware, StatusPanel::progressMode, "MainWindow::downloading-software-update", false },
    { MainWindowState::UpdatingFirmware, StatusPanel::alternatingProgressMode, "MainWindow::updating-firmware", true },
    { MainWindowState::FirmwareUpdated, StatusPanel::textMode, "MainWindow::firmware-updated", false },
    { MainWindowState::UpdatingGpsPatch, StatusPanel::alternatingProgressMode, "MainWindow::updating-gps-patch", false },
    { MainWindowState::GpsPatchUpdated, StatusPanel::textMode, "MainWindow::gps-patch-updated", false },
    { MainWindowState::UploadingWorkouts, StatusPanel::textMode, nullptr, true },
    { MainWindowState::UploadingWorkoutsWithProgress, StatusPanel::progressMode, nullptr, true },
    { MainWindowState::CheckingEphemeris, StatusPanel::textMode, "MainWindow::checking-ephemeris", false },
    { MainWindowState::UpdatingEphemeris, StatusPanel::progressMode, "MainWindow::updating-ephemeris", false },
    // Nothing checks content on its own; it reads as the satellite check does.
    { MainWindowState::CheckingContent, StatusPanel::textMode, "MainWindow::checking-ephemeris", false },
    { MainWindowState::UpdatingContent, StatusPanel::alternatingProgressMode, "MainWindow::updating-content", false },
    { MainWindowState::ContentUpdated, StatusPanel::textMode, "MainWindow::content-updated", false },
};
} // namespace

bool MainWindow::showPlainState (MainWindowState state)
{
    for (const auto& plain : plainStates)
    {
        if (plain.state != state)
            continue;
        const juce::String text = plain.key != nullptr ? tr (plain.key) : uploadingText();
        if (plain.mode == StatusPanel::textMode)
            m_statusPanel->setText (text);
        else if (plain.mode == StatusPanel::progressMode)
            m_statusPanel->setProgressText (text, 0.0f);
        else
            m_statusPanel->setAlternatingProgressText (text, tr ("MainWindow::do-not-remove-device"), updateTurnMs, 0.0f);
        if (plain.closesDrawer)
            closeDrawer();
        return true;
    }
    return false;
}

void MainWindow::showNoDevice (bool startNoDeviceTimer)
{
    if (startNoDeviceTimer)
        startTimer (noDeviceTimer, noDeviceNoticeMs);
    m_battery->setVisible (false);
    m_version->setTopLeftPosition (footerX, footerY);
    placeDeviceNameImage ("device_name_empty_png");
    m_factoryReset->setVisible (false);
    if (startNoDeviceTimer && m_services->getDeviceCount() == 0)
        setTrayFlag (TrayMenuController::restoreItem, true);
    setTrayFlag (TrayMenuController::settingsItem, false);
    setDrawerButtonEnabled (false);
}

void MainWindow::setProgress (double fraction)
{
    if (postedToMessageThread ([fraction] (MainWindow& window) { window.setProgress (fraction); }))
        return;
    m_statusPanel->setProgress ((float) juce::jlimit (0.0, 1.0, fraction));
}

double MainWindow::getProgress() const
{
    return m_statusPanel->getProgressBar().getShownValue();
}

void MainWindow::setStatusText (const juce::String& text)
{
    if (postedToMessageThread ([text] (MainWindow& window) { window.setStatusText (text); }))
        return;
    if (m_statusPanel != nullptr)
        m_statusPanel->setText (trText (text));
}

juce::String MainWindow::uploadingText() const
{
    const auto device = m_services->getCurrentDeviceFacts();
    return tr (device.has_value() && device->isKind ({ "Torvane", "Torvane SE" }) ? "MainWindow::uploading-torvane-data"
                                                                                   : "MainWindow::uploading-workouts");
}

juce::String MainWindow::uploadedText() const
{
    const auto device = m_services->getCurrentDeviceFacts();
    return tr (device.has_value() && device->isKind ({ "Torvane", "Torvane SE" }) ? "MainWindow::torvane-data-successfully-uploaded"
                                                                                   : "MainWindow::workouts-successfully-uploaded");
}

juce::String MainWindow::noNewDataText() const
{
    const auto device = m_services->getCurrentDeviceFacts();
    return tr (device.has_value() && device->isKind ({ "Torvane", "Torvane SE" }) ? "MainWindow::no-new-torvane-data"
                                                                                   : "MainWindow::no-new-workouts");
}

juce::String MainWindow::syncResultText (const DeviceFacts& device) const
{
    return device.uploadedCount > 0 ? uploadedText() : noNewDataText();
}

void MainWindow::showChargeState (int chargeState)
{
    if (chargeState == 0)
        m_statusPanel->setText ({});
    else if (chargeState == 1)
        m_statusPanel->setText (tr ("MainWindow::charging"));
    else if (chargeState == 2)
        m_statusPanel->setText (tr ("MainWindow::charged"));
}

void MainWindow::enableDrawerForDevice (const std::optional<DeviceFacts>& device)
{
    if (device.has_value() && ! isDrawerButtonEnabled())
    {
        if (m_body != nullptr)
            m_body->enter();
        setDrawerButtonEnabled (true);
    }
    setTrayFlag (TrayMenuController::settingsItem, getHeight() < closedHeight + 1);
}

void MainWindow::deviceReady()
{
    auto device = m_services->getCurrentDeviceFacts();
    if (device.has_value())
        buildBody (*device);
    enableDrawerForDevice (device);
    if (device.has_value())
    {
        if (device->isKind ({ "Torvane", "Torvane SE", "Sarkel" }))
        {
            applyDeviceTheme (*device);
            // A band nobody has set up yet goes through the imprinting screen first.
            if (! device->imprinted && device->imprintState < imprintComplete)
            {
                if (device->imprintState < 3)
                    m_services->setDeviceClockFromHost();
                if (! isImprintingScreenActive())
                    setImprintingScreen (m_services->makeImprintingScreen());
                m_factoryReset->setVisible (true);
                setSize (windowWidth, openHeight);
            }
        }
        else if (device->restored)
        {
            setBodyNavigationLocked (false);
        }
    }
    updateReadyStatus();

    device = m_services->getCurrentDeviceFacts();
    if (isImprintingScreenActive())
        return;
    if (device.has_value() && device->sensorsToCalibrate > 0 && ! m_services->isAwaitingRetry())
    {
        LK_LOG (LogDebug, "MainWindow:: suggest calibration\n");
        m_calibrationSuggested = true;
        m_statusAction = calibrateAction;
        const auto result = syncResultText (*device);
        const auto suggestion = tr ("MainWindow::calibration-recommended");
        LK_LOG (LogDebug, "ready status: %s / %s\n", result.toRawUTF8(), suggestion.toRawUTF8());
        m_statusPanel->setAlternatingTextWithButton (result, suggestion, tr ("ButtonText::MORE"), true);
    }
    m_factoryReset->setVisible (true);
    if (m_body != nullptr)
        m_body->enter();
}

void MainWindow::updateReadyStatus()
{
    const auto device = m_services->getCurrentDeviceFacts();
    if (! device.has_value() || m_state != MainWindowState::DeviceReady)
        return;
    if (device->restored)
        m_statusPanel->setText (tr ("MainWindow::device-reset-successful"));
    else if (isImprintingScreenActive())
        m_imprinting->showStatus();
    else if (device->showsUploadResult)
    {
        const auto result = syncResultText (*device);
        // What the user is told of the sync: the log keeps it for whoever asks what was shown.
        LK_LOG (LogDebug, "ready status: %s\n", result.toRawUTF8());
        m_statusPanel->setText (result);
    }
    else
        showChargeState (device->chargeState);
}

void MainWindow::runAndQuit (std::unique_ptr<Modal> box)
{
    // The program cannot go on with this device: its one button quits. A box that ends
    // otherwise (the device was unplugged, the program ended it) leaves the program running
    // for the next device.
    if (box == nullptr)
        return;
    const int result = runModalBox (box.get());
    box.reset();
    if (result == ModalResult::rightmostButton)
        m_services->quit();
    else
        LK_LOG (LogInfo, "alert ended without its button (%d): not quitting\n", result);
}

void MainWindow::deviceError()
{
    const auto device = m_services->getCurrentDeviceFacts();
    if (! device.has_value())
        return;
    int error = device->errorNumber, code = device->errorCode;
    if (error == -1)
    {
        error = 52;
        code = 99;
    }
    if (error == 12 || (error == 52 && (code == -100 || code == -101 || code == -102)))
        offerFactoryReset (12, resetSubCodeFor (code));
    else if (error == 52)
        runAndQuit (m_services->makeErrorAlert (error, code));
}

void MainWindow::offerFactoryReset (int errorNumber, int subCode)
{
    if (! m_services->getCurrentDeviceFacts().has_value())
        return;
    auto box = m_services->makeErrorAlert (errorNumber, subCode);
    if (box == nullptr)
        return;
    const int result = runModalBox (box.get());
    box.reset();
    if (result == ModalResult::rightmostButton)
    {
        LK_LOG (LogInfo, "reset to factory defaults requested\n");
        m_services->requestFactoryReset (2);
    }
}

void MainWindow::imprintingReady()
{
    const auto device = m_services->getCurrentDeviceFacts();
    if (! device.has_value() || ! device->isKind ({ "Torvane", "Torvane SE", "Sarkel" }))
        return;
    setImprintingScreen (m_services->makeImprintingScreen());
    setSize (windowWidth, openHeight);
    m_factoryReset->setVisible (true);
    enableDrawerForDevice (device);
    animateDrawer (true);
}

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
            stopTimer (noDeviceTimer);
            if (m_state == MainWindowState::NoDevice)
                m_statusPanel->setText (tr ("MainWindow::no-device-connected"));
            break;
        case imprintingTimer:
            pollImprintingScreen();
            break;
        case chargeTimer:
            pollChargeAfterImprinting();
            break;
        default:
            stopTimer (timerId);
            break;
    }
}

//==============================================================================
// Devices, bodies and themes

void MainWindow::newDevice()
{
    const auto device = m_services->getCurrentDeviceFacts();
    if (! device.has_value())
    {
        LK_LOG (LogError, "MainWindow::newDevice got NULL from DeviceManager::getDevice()\n");
        return;
    }
    if (device->firmwareOsIncompatible)
    {
        setState (MainWindowState::FirmwareOsIncompatible);
        return;
    }
    m_state = MainWindowState::NewDevice;
    endShownHeldBox();
    setTrayFlag (TrayMenuController::settingsItem, false);
    setDrawerButtonEnabled (false);
    // A device this configuration does not support keeps the neutral header: the new-device
    // routine deals with it (an update of the program, or nothing it can do).
    if (! device->supported)
        return;
    // The header says at once which family is being taken up; the rest of the theme follows
    // with the device's body once it is ready.
    if (auto* theme = themeForKind (device->kindName))
        m_headerImage = theme->getHeaderImage();
    repaint (0, 0, windowWidth, headerHeight);
    placeDeviceNameImage (device->deviceNameImage);
    if (device->userDisplayName.isEmpty())
    {
        if (auto firstUse = m_services->makeFirstUseScreen())
        {
            m_heldBoxes.clear();
            queueModalBox (std::move (firstUse), false, 0);
        }
    }
}

VornTheme* MainWindow::themeForKind (const juce::String& kindName)
{
    const char* name = "Dalrit";
    if (kindName.isEmpty())
        name = "default";
    else if (kindName.equalsIgnoreCase ("Kestrow"))
        name = "Kestrow";
    else if (kindName.equalsIgnoreCase ("Zylbase"))
        name = "Zylbase";
    else if (kindName.equalsIgnoreCase ("Torvane") || kindName.equalsIgnoreCase ("Torvane SE") || kindName.equalsIgnoreCase ("Sarkel"))
        name = "Torvane";
    return findTheme (name);
}

VornTheme* MainWindow::getTheme (const juce::String& productName)
{
    return findTheme (productName.toLowerCase());
}

void MainWindow::setTheme (VornTheme* theme)
{
    if (theme == nullptr || theme == m_theme)
        return;
    if (m_headerComponent != nullptr)
        removeChildComponent (m_headerComponent);
    m_headerComponent = nullptr;
    m_theme = theme;
    m_headerImage = theme->getHeaderImage();
    layoutFooter();
    m_battery->setTheme (*m_theme);
    m_battery->refresh();
    m_battery->setTopLeftPosition (footerX, batteryBottom - m_battery->getHeight());
    m_version->setTopLeftPosition (m_battery->getRight() + 11, footerY);
    if (m_body != nullptr)
        m_body->setTheme (m_theme);
    repaint();
}

VornTheme* MainWindow::applyDeviceTheme (const DeviceFacts& device)
{
    auto* theme = themeForKind (device.kindName);
    setTheme (theme);
    return theme;
}

void MainWindow::buildBody (const DeviceFacts& device)
{
    // A device of the kind the body was built for keeps the body (and its tabs), unless the
    // body would show it tabs it does not have.
    if (device.detached || device.bodyKey() == m_bodyKey)
        return;
    if (m_body != nullptr)
        m_drawerContent.removeChildComponent (m_body.get());
    m_calibrationTab = nullptr;
    m_body.reset();
    applyDeviceTheme (device);
    m_bodyKey = device.bodyKey();
    const auto deviceObject = m_services->getCurrentDevice();
    m_body = m_services->makeBody (device.kindName, m_theme, deviceObject.get());
    if (m_body == nullptr)
        return;
    LK_LOG (LogInfo, "body for %s in theme %s\n", device.kindName.toRawUTF8(), m_theme->getName().c_str());
    m_calibrationTab = m_body->findBody ("calibrate");
    if (auto* tabbed = dynamic_cast<TabbedBody*> (m_body.get()))
        tabbed->onTabShown = [this] (LinkoraTab& tab) { bodyTabShown (tab); };
    m_body->setBounds (0, 0, windowWidth, footerY);
    m_drawerContent.addAndMakeVisible (*m_body);
    m_body->toBack();
    // A body made while an imprinting screen or a factory reset holds the navigation starts locked.
    if (m_navigationLocked)
        m_body->setNavigationLocked (true);
    if (! m_theme->getBatteryImages().empty())
    {
        m_battery->setVisible (true);
        m_battery->refresh();
        m_version->setTopLeftPosition (m_battery->getRight() + 11, footerY);
    }
}

void MainWindow::setBodyNavigationLocked (bool locked)
{
    m_navigationLocked = locked;
    if (m_body != nullptr)
        m_body->setNavigationLocked (locked);
}

void MainWindow::refreshBody()
{
    if (m_body != nullptr)
        m_body->refresh();
}

void MainWindow::updateCurrentBody()
{
    if (m_body != nullptr)
        m_body->enter();
}

void MainWindow::setImprintingScreen (std::unique_ptr<ImprintingScreen> screen)
{
    // The screen it replaces goes first, as removing it leaves the window.
    if (m_imprinting != nullptr)
        removeImprintingScreen();
    m_imprinting = std::move (screen);
    if (m_imprinting == nullptr)
        return;
    addAndMakeVisible (*m_imprinting);
    setBodyNavigationLocked (true);
    repaint();
    startTimer (imprintingTimer, imprintingPollMs);
}

void MainWindow::removeImprintingScreen()
{
    if (m_imprinting == nullptr)
        return;
    stopTimer (imprintingTimer);
    removeChildComponent (m_imprinting.get());
    m_imprinting.reset();
    m_statusPanel->setVisible (true);
    setBodyNavigationLocked (false);
    repaint();
    if (m_body != nullptr)
        m_body->enter();
}

bool MainWindow::isImprintingScreenActive() const
{
    return m_imprinting != nullptr && m_imprinting->isActive();
}

void MainWindow::pollImprintingScreen()
{
    if (m_imprinting == nullptr)
    {
        stopTimer (imprintingTimer);
        return;
    }
    const auto device = m_services->getCurrentDevice();
    if (device == nullptr)
        return;
    const int period = getTimerInterval (imprintingTimer);
    stopTimer (imprintingTimer);
    m_imprinting->poll (*device);
    if (m_imprinting != nullptr && m_imprinting->isFinished())
    {
        removeImprintingScreen();
        startTimer (chargeTimer, chargePollMs);
    }
    else
    {
        startTimer (imprintingTimer, period);
    }
}

void MainWindow::pollChargeAfterImprinting()
{
    const auto device = m_services->getCurrentDevice();
    const int period = getTimerInterval (chargeTimer);
    stopTimer (chargeTimer);
    if (device == nullptr)
        return;
    const unsigned int imprintState = device->getImprintState();
    const int percent = (int) device->getAttributeAsUInteger (Keys::batteryCurrentPercent, 0);
    if (imprintState != imprintComplete)
        return;
    if (m_statusPanel->getMode() != StatusPanel::progressMode && period != chargeFirstWaitMs)
    {
        startTimer (chargeTimer, chargeFirstWaitMs);
    }
    else if (percent > 90)
    {
        m_statusPanel->setText (tr ("TVImprint::fully-charged"));
    }
    else
    {
        m_statusPanel->setProgressText (tr ("TVImprint::%d percent-charged").replace ("%d", juce::String (percent)), percent / 100.0f);
        startTimer (chargeTimer, chargePollMs);
    }
}

bool MainWindow::isSensorSeenFirstUse (int sensorIndex) const
{
    const auto device = m_services->getCurrentDevice();
    return device != nullptr && device->getAttributeAsBoolean ((makeSensorKeyPrefix (sensorIndex + 1) + "seen-first-use").toRawUTF8(), false);
}

void MainWindow::setSensorSeenFirstUse (int sensorIndex)
{
    if (const auto device = m_services->getCurrentDevice())
        device->setAttributeFromBoolean ((makeSensorKeyPrefix (sensorIndex + 1) + "seen-first-use").toRawUTF8(), true);
}

//==============================================================================
// Modal boxes

int MainWindow::runModalBox (Modal* box)
{
    // Every box runs here, in its own modal loop over this window. The loop keeps timers
    // running: the controller's update() returns at once while it is inside a box, and a
    // box that watches the device list ends with ModalResult::deviceListChanged when the
    // device goes, so the routine that asked resumes with that answer instead of waiting on.
    if (box == nullptr)
        return ModalResult::noBox;
    if (isImprintingScreenActive())
        stopTimer (imprintingTimer);
    if (m_menuBox != nullptr && m_menuBox != box)
    {
        m_menuBox->setVisible (false);
        m_menuBox->exitModalState (endedByProgram);
    }
    box->addKeyListener (this);
    setTrayFlag (TrayMenuController::aboutItem, false);
    setTrayFlag (TrayMenuController::restoreItem, false);
    m_dim = true;
    repaint();

    // A window pushed partly off its monitor comes back to the main one first, so the box
    // over it is seen whole.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForPoint (getPosition()))
    {
        if (! display->userArea.contains (getBounds()))
            if (const auto* main = displays.getPrimaryDisplay())
                setTopLeftPosition (main->userArea.getX() + (main->userArea.getWidth() - getWidth()) / 2,
                                    main->userArea.getY() + (main->userArea.getHeight() - getHeight()) / 2);
    }

    Modal* const outer = m_runningBox;
    m_runningBox = box;
    const int result = m_services->runModalLoop (*box);
    // The event loop that called us thinks nothing was dispatched now and would sleep through
    // a quit asked for by the box's caller or during the box; one extra turn lets it see it.
    Platform::wakeMessageLoop();
    m_runningBox = outer;
    box->removeKeyListener (this);

    m_dim = outer != nullptr;
    repaint();
    setTrayFlag (TrayMenuController::aboutItem, outer == nullptr);
    if (outer == nullptr && m_services->getDeviceCount() == 0)
        setTrayFlag (TrayMenuController::restoreItem, true);
    if (m_services->isQuitRequested())
        m_services->quit();
    if (outer == nullptr && isImprintingScreenActive())
        startTimer (imprintingTimer, imprintingPollMs);
    return result;
}

void MainWindow::queueModalBox (std::unique_ptr<Modal> box, bool ready, int itemCount)
{
    if (box == nullptr)
        return;
    m_heldBoxes.push_back ({ std::move (box), ready, itemCount });
    startTimer (pendingBoxTimer, pendingBoxMs);
}

void MainWindow::setPendingModalBoxReady (bool ready, int itemCount)
{
    if (m_heldBoxes.empty())
        return;
    m_heldBoxes.front().ready = ready;
    m_heldBoxes.front().itemCount = itemCount;
}

bool MainWindow::isPendingModalBoxReady() const
{
    return ! m_heldBoxes.empty() && m_heldBoxes.front().ready;
}

int MainWindow::getPendingModalBoxItemCount() const
{
    return m_heldBoxes.empty() ? 0 : m_heldBoxes.front().itemCount;
}

void MainWindow::pollPendingModalBox()
{
    if (m_heldBoxes.empty())
    {
        stopTimer (pendingBoxTimer);
        return;
    }
    // Shown on the second tick that finds it ready, so that the window has settled first.
    if (isPendingModalBoxReady() && ! isModalBoxOpen() && m_state == MainWindowState::DeviceReady)
    {
        if (getPendingModalBoxItemCount() < 1)
            return;
        if (m_heldSecondTick)
        {
            m_heldSecondTick = false;
            showPendingModalBox();
        }
        else
        {
            m_heldSecondTick = true;
        }
        return;
    }
    startTimer (pendingBoxTimer, pendingBoxMs);
}

void MainWindow::endShownHeldBox()
{
    // The held box speaks about the device that was there; a new one ends it.
    if (m_shownHeldBox != nullptr && m_shownHeldBox->isCurrentlyModal (false))
        m_shownHeldBox->exitModalState (endedByProgram);
}

void MainWindow::showPendingModalBox()
{
    stopTimer (pendingBoxTimer);
    if (m_heldBoxes.empty())
        return;
    if (isModalBoxOpen())
    {
        // Never a second box over a running one: it waits for a later tick.
        startTimer (pendingBoxTimer, pendingBoxMs);
        return;
    }
    // Off the queue before it runs: a box queued meanwhile waits behind it, and the window
    // never shows two held boxes at once.
    auto held = std::move (m_heldBoxes.front());
    m_heldBoxes.pop_front();
    if (m_services->getCurrentDeviceFacts().has_value() && held.ready && held.itemCount >= 1)
    {
        const juce::ScopedValueSetter<Modal*> shown (m_shownHeldBox, held.box.get());
        runModalBox (held.box.get());
    }
    held.box.reset();
    if (! m_heldBoxes.empty())
        startTimer (pendingBoxTimer, pendingBoxMs);
}

//==============================================================================
// Situation reports

int MainWindow::showSitRep (const SitRep& report)
{
    LK_LOG (LogInfo, "showSitRep realm %d error %d/%d: %s\n", report.realm, report.errorNumber, report.errorSubCode,
            report.text.toRawUTF8());
    int result = 0;
    if (isImprintingScreenActive() && m_imprinting->offerSitRep (report, result))
        return result;
    if (report.realm == SitRep::realmDeviceFlow || report.block != nullptr)
        return alertFromSitRep (report);
    if (m_body != nullptr && m_body->offerSituationReport (report))
        return 0;
    showSitRepInStatus (report);
    return 0;
}

namespace
{
bool offersRetry (const SitRep& report)
{
    return report.webFailure != 0;
}

juce::String messageOf (const SitRep& report)
{
    // A web failure carries no text of its own.
    if (report.text.isEmpty() && report.webFailure != 0)
        return translate ("MainWindow::no-internet-connection");
    return trText (report.text);
}
} // namespace

void MainWindow::showSitRepLater (const SitRep& report)
{
    // The routine that handed the report over goes on; an alert made from it runs in a modal
    // loop of its own, where the routine's timer keeps it going instead of waiting inside it.
    juce::Component::SafePointer<MainWindow> window (this);
    auto copy = std::make_shared<SitRep> (report);
    juce::MessageManager::callAsync ([window, copy] {
        if (window != nullptr)
            window->showSitRep (*copy);
    });
}

void MainWindow::showSitRepInStatus (const SitRep& report)
{
    if (offersRetry (report))
    {
        m_statusAction = retryAction;
        m_statusPanel->setTextWithButton (messageOf (report), tr ("ButtonText::TRY AGAIN"));
    }
    else
    {
        m_statusAction = noAction;
        m_statusPanel->setText (messageOf (report));
    }
}

int MainWindow::alertFromSitRep (SitRep report)
{
    if (report.realm != SitRep::realmDeviceFlow && report.block == nullptr)
    {
        if (report.text.isEmpty() && report.webFailure == 0)
            report.text = "unspecified error";
        report.block = std::make_unique<SitRep::Block> (SitRep::Block { false, true, {}, {}, {} });
    }
    if (report.block == nullptr)
        report.block = std::make_unique<SitRep::Block>();
    const auto& block = *report.block;
    const bool retry = offersRetry (report);
    juce::String buttonA = block.text1, buttonB = block.text2;
    if (buttonA.isEmpty())
    {
        if (retry)
        {
            buttonA = "ButtonText::TRY AGAIN";
            if (buttonB.isEmpty())
                buttonB = "ButtonText::CANCEL";
        }
        else
        {
            buttonA = block.flag1 ? "ButtonText::QUIT" : "ButtonText::OK";
        }
    }

    std::unique_ptr<Modal> box;
    if (report.errorNumber == 23 || report.errorNumber == 80)
        box = m_services->makeErrorAlert (report.errorNumber, report.errorSubCode);
    else
        box = m_services->makeAlert (report.text.isEmpty() ? messageOf (report) : report.text, buttonB, buttonA, report.errorNumber,
                                     report.errorSubCode, block.flag2);
    if (box == nullptr)
    {
        LK_LOG (LogError, "Something bad happened. Could not create an alert box.\n");
        m_services->quit();
        return ModalResult::noBox;
    }
    const int result = runModalBox (box.get());
    box.reset();
    if (block.flag1 && result == ModalResult::rightmostButton)
        m_services->quit();
    if (retry && result == ModalResult::rightmostButton && m_services->isAwaitingRetry())
        m_services->requestRetry();
    return result;
}

void MainWindow::postSitRep (std::unique_ptr<WebException> failure)
{
    m_services->postSitRep (std::move (failure));
}

void MainWindow::launchMemberPage()
{
    m_services->launchMemberPage();
}
} // namespace Linkora
