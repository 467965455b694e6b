/*
 * Keeps one set-up screen over the main window and drives it from two timers that run one after
 * the other. setScreen locks the body's navigation and starts the imprinting timer; pollScreen
 * then steps the screen until it is finished, removes it and starts the charge timer. pollCharge
 * reports the battery level in the status panel and stops by not restarting its timer. Both polls
 * stop their timer while they work and start it again at the end.
 */
#include "ImprintingHost.h"
#include "BodyHost.h"
#include "MainWindow.h"
#include "StatusPanel.h"

#include "core/Language.h"
#include "devices/AttributeKeys.h"

namespace Linkora
{
namespace
{
constexpr int imprintingPollMs = 300;
constexpr int chargePollMs = 100;
constexpr int chargeFirstWaitMs = 3000;
constexpr unsigned int imprintComplete = 100;
} // namespace

ImprintingHost::ImprintingHost (MainWindow& window, BodyHost& body, StatusPanel& status, juce::MultiTimer& timers)
    : m_window (window), m_body (body), m_status (status), m_timers (timers)
{
    JUCE_ASSERT_MESSAGE_THREAD
}

ImprintingHost::~ImprintingHost()
{
    tearDown();
}

void ImprintingHost::tearDown()
{
    m_timers.stopTimer (MainWindow::imprintingTimer);
    m_timers.stopTimer (MainWindow::chargeTimer);
    m_screen.reset();
}

// Takes ownership of the screen; null only removes the present one.
void ImprintingHost::setScreen (std::unique_ptr<ImprintingScreen> screen)
{
    // The screen it replaces goes first, as removing it leaves the window.
    if (m_screen != nullptr)
        removeScreen();
    m_screen = std::move (screen);
    if (m_screen == nullptr)
        return;
    m_window.addAndMakeVisible (*m_screen);
    m_body.setNavigationLocked (true);
    m_window.repaint();
    m_timers.startTimer (MainWindow::imprintingTimer, imprintingPollMs);
}

// The screen leaves the window before it is deleted, and m_screen is already null when the body is
// entered, so isActive is false by then.
void ImprintingHost::removeScreen()
{
    if (m_screen == nullptr)
        return;
    m_timers.stopTimer (MainWindow::imprintingTimer);
    m_window.removeChildComponent (m_screen.get());
    m_screen.reset();
    m_status.setVisible (true);
    m_body.setNavigationLocked (false);
    m_window.repaint();
    m_body.enter();
}

bool ImprintingHost::isActive() const
{
    return m_screen != nullptr && m_screen->isActive();
}

void ImprintingHost::pausePolling()
{
    if (isActive())
        m_timers.stopTimer (MainWindow::imprintingTimer);
}

// Does nothing if the screen went away or became inactive during the pause, so no timer starts for
// it.
void ImprintingHost::resumePolling()
{
    if (isActive())
        m_timers.startTimer (MainWindow::imprintingTimer, imprintingPollMs);
}

void ImprintingHost::factoryResetStarted()
{
    m_timers.stopTimer (MainWindow::chargeTimer);
    if (m_screen != nullptr)
        m_screen->rebuildPages();
}

void ImprintingHost::pollScreen()
{
    if (m_screen == nullptr)
    {
        m_timers.stopTimer (MainWindow::imprintingTimer);
        return;
    }
    const auto device = getScreenHost().getAttachedDevice();
    // The timer is left running here, so polling carries on once a device is attached.
    if (device == nullptr)
        return;
    // Read before the stop, since a stopped timer reports 0.
    const int period = m_timers.getTimerInterval (MainWindow::imprintingTimer);
    m_timers.stopTimer (MainWindow::imprintingTimer);
    m_screen->poll (*device);
    // Checked again because the screen may have been removed during its own poll.
    if (m_screen != nullptr && m_screen->isFinished())
    {
        removeScreen();
        m_timers.startTimer (MainWindow::chargeTimer, chargePollMs);
    }
    else
    {
        m_timers.startTimer (MainWindow::imprintingTimer, period);
    }
}

void ImprintingHost::pollCharge()
{
    const auto device = getScreenHost().getAttachedDevice();
    const int period = m_timers.getTimerInterval (MainWindow::chargeTimer);
    m_timers.stopTimer (MainWindow::chargeTimer);
    // The timer is already stopped, so returning here or below ends the charge poll.
    if (device == nullptr)
        return;
    const unsigned int imprintState = device->getImprintState();
    const int percent = (int) device->getAttributeAsUInteger (Keys::batteryCurrentPercent, 0);
    if (imprintState != imprintComplete)
        return;
    // The period doubles as a memory of the wait: the first tick comes at 100 ms and, outside
    // progress mode, restarts at 3000; the next tick sees 3000 and goes on to show the charge.
    if (m_status.getMode() != StatusPanel::progressMode && period != chargeFirstWaitMs)
    {
        m_timers.startTimer (MainWindow::chargeTimer, chargeFirstWaitMs);
    }
    else if (percent > 90)
    {
        m_status.setText (translate ("TVImprint::fully-charged"));
    }
    else
    {
        m_status.setProgressText (translate ("TVImprint::%d percent-charged").replace ("%d", juce::String (percent)),
                                  percent / 100.0f);
        m_timers.startTimer (MainWindow::chargeTimer, chargePollMs);
    }
}
} // namespace Linkora
