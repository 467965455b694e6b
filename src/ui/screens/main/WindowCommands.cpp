#include "WindowCommands.h"
#include "MainWindow.h"
#include "ModalBoxRunner.h"

#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ResultCodes.h"
#include "ui/screens/tabs/dalrit/CalibrateTab.h"
#include "ui/screens/charger/ZylVersionBox.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/SimpleMessageBox.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

WindowCommands::WindowCommands (MainWindow& window, ModalBoxRunner& boxes) : m_window (window), m_boxes (boxes) {}

WindowCommands::~WindowCommands()
{
    stopTimer();
}

void WindowCommands::drawerClicked()
{
    if (m_window.isDrawerOpening() || m_window.isDrawerClosing() || isWaitingForProfileSync())
        return;
    if (m_window.getHeight() > MainWindow::closedHeight)
    {
        m_window.closeDrawer();
        return;
    }
    if (auto* body = m_window.getBody())
        body->showTab ({});
    // A calibration left half done starts again from its first step.
    if (auto* calibration = dynamic_cast<CalibrateTab*> (m_window.getCalibrationTab()))
        calibration->showFirstStep();
    // The drawer shows the member's profile: it opens once the profile is fresh, or after
    // the wait ends either way. The window keeps running meanwhile.
    m_window.getServices().requestProfileSync();
    m_pollsLeft = profileSyncPolls;
    startTimer (profileSyncPollMs);
}

void WindowCommands::timerCallback()
{
    if (m_window.getServices().isProfileSyncRequested() && --m_pollsLeft > 0)
        return;
    stopTimer();
    m_window.animateDrawer (true);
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
    const int result = m_window.runModalBox (box.get());
    box.reset();
    if (result != ModalResult::rightmostButton)
        return true;
    if (auto congratulations = services.makeCalibrationCongratulations (device.get()))
        m_window.runModalBox (congratulations.get());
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
    auto* body = m_window.getBody();
    if (body != nullptr)
        body->modalBoxOpening();
    m_boxes.setMenuBox (box.get());
    LK_LOG (LogInfo, "version box shown\n");
    const int result = m_window.runModalBox (box.get());
    LK_LOG (LogInfo, "version box closed: result %d\n", result);
    m_boxes.setMenuBox (nullptr);
    // The charger's box may have paired its pucks: the member is told with whose account.
    if (const auto* charger = dynamic_cast<const ZylVersionBox*> (box.get()); charger != nullptr && charger->isSensorsPaired())
    {
        SimpleMessageBox confirmation (&m_window, charger->getPrePairConfirmationText());
        confirmation.setName (applicationName);
        m_window.setStatusText ({});
        box.reset();
        m_window.runModalBox (&confirmation);
    }
    box.reset();
    body = m_window.getBody();
    if (body != nullptr && m_window.getState() != MainWindowState::ResettingDevice)
        body->modalBoxClosed();
}

void WindowCommands::confirmFactoryReset()
{
    auto box = m_window.getServices().makeFactoryResetAlert();
    if (box == nullptr)
        return;
    const int result = m_window.runModalBox (box.get());
    box.reset();
    if (result != ModalResult::rightmostButton)
        return;
    LK_LOG (LogInfo, "reset to factory defaults requested\n");
    m_window.getServices().requestFactoryReset (1);
    m_window.setBodyNavigationLocked (true);
    m_window.repaint();
}

void WindowCommands::openHelp()
{
    const auto* body = m_window.getBody();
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
