#include "WindowCommands.h"
#include "BodyHost.h"
#include "MainWindow.h"
#include "ModalBoxRunner.h"
#include "WindowFrame.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ResultCodes.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/SimpleMessageBox.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

WindowCommands::WindowCommands (MainWindow& window, WindowFrame& frame, BodyHost& body, ModalBoxRunner& boxes)
    : m_window (window), m_frame (frame), m_body (body), m_boxes (boxes)
{
}

WindowCommands::~WindowCommands()
{
    stopTimer();
}

void WindowCommands::drawerClicked()
{
    if (m_frame.isDrawerOpening() || m_frame.isDrawerClosing() || isWaitingForProfileSync())
        return;
    if (m_window.getHeight() > MainWindow::closedHeight)
    {
        m_frame.animateDrawer (false);
        return;
    }
    if (auto* body = m_body.getBody())
        body->showTab ({});
    // A calibration left half done starts again from its first step.
    if (auto* calibration = m_body.getCalibrationTab())
        calibration->startOver();
    // The drawer shows the member's profile: it opens once the profile is fresh, or after
    // the wait ends either way. The window keeps running meanwhile, and says it is working:
    // a click that shows nothing for seconds reads as a click lost.
    m_window.getServices().requestProfileSync();
    m_waitStart = m_window.getServices().now();
    m_window.getStatusPanel().showWait (translate ("MainWindow::opening-settings"));
    startTimer (profileSyncPollMs);
}

void WindowCommands::timerCallback()
{
    const auto waited = m_window.getServices().now() - m_waitStart;
    if (m_window.getServices().isProfileSyncRequested() && waited < (juce::uint32) profileSyncWaitMs)
    {
        m_window.getStatusPanel().setWaitProgress ((float) waited / (float) profileSyncWaitMs);
        // The last look comes when the wait is up, not a whole period after it.
        startTimer (juce::jmin (profileSyncPollMs, profileSyncWaitMs - (int) waited));
        return;
    }
    stopTimer();
    m_window.getStatusPanel().endWait();
    m_frame.animateDrawer (true);
}

void WindowCommands::cancelDrawerWait()
{
    if (! isTimerRunning())
        return;
    stopTimer();
    m_window.getStatusPanel().endWait();
}

bool WindowCommands::runCalibrationBoxes()
{
    auto& services = m_window.getServices();
    const auto facts = services.getCurrentDeviceFacts();
    if (! facts.has_value() || facts->sensorsToCalibrate != 1)
        return false;
    const auto device = getScreenHost().getAttachedDevice();
    auto box = services.makeCalibrationBox (device.get());
    if (box == nullptr)
        return false;
    const int result = m_boxes.run (box.get());
    box.reset();
    if (result != ModalResult::rightmostButton)
        return true;
    if (auto congratulations = services.makeCalibrationCongratulations (device.get()))
        m_boxes.run (congratulations.get());
    return true;
}

void WindowCommands::openSettings()
{
    if (m_window.getHeight() < MainWindow::closedHeight + 1)
        drawerClicked();
}

void WindowCommands::showVersionBox()
{
    auto box = m_window.getServices().makeVersionBox();
    if (box == nullptr)
        return;
    auto* body = m_body.getBody();
    if (body != nullptr)
        body->modalBoxOpening();
    m_boxes.setMenuBox (box.get());
    LK_LOG (LogInfo, "version box shown\n");
    const int result = m_boxes.run (box.get());
    LK_LOG (LogInfo, "version box closed: result %d\n", result);
    m_boxes.setMenuBox (nullptr);
    // The box may have done something the member is told of once it is gone (the charger's
    // box pairing its pucks: with whose account).
    if (const auto notice = box->getClosingNotice(); notice.isNotEmpty())
    {
        SimpleMessageBox confirmation (&m_window, notice);
        confirmation.setName (applicationName);
        m_window.setStatusText ({});
        box.reset();
        m_boxes.run (&confirmation);
    }
    box.reset();
    body = m_body.getBody();
    if (body != nullptr && m_window.getState() != MainWindowState::ResettingDevice)
        body->modalBoxClosed();
}

void WindowCommands::confirmFactoryReset()
{
    auto box = m_window.getServices().makeFactoryResetAlert();
    if (box == nullptr)
        return;
    const int result = m_boxes.run (box.get());
    box.reset();
    if (result != ModalResult::rightmostButton)
        return;
    LK_LOG (LogInfo, "reset to factory defaults requested\n");
    m_window.getServices().requestFactoryReset (1);
    m_body.setNavigationLocked (true);
    m_window.repaint();
}

void WindowCommands::openHelp()
{
    const auto* body = m_body.getBody();
    m_window.getServices().openHelp (body != nullptr ? juce::String (body->getBodyName()) : juce::String());
}

void WindowCommands::requestEscapeHatch()
{
    auto& services = m_window.getServices();
    if (services.getDeviceCount() != 0 || m_window.getState() != MainWindowState::NoDevice || services.isDeviceExpected())
        return;
    LK_LOG (LogInfo, "'escape-hatch' requested\n");
    services.requestEscapeHatch();
}

void WindowCommands::showReportBox()
{
    // Its own loop: the window is not dimmed and the tray flags stay as they are.
    m_window.getServices().runReportBox();
}
} // namespace Linkora
