#include "ModalBoxRunner.h"
#include "ImprintingHost.h"
#include "TrayMenuFlags.h"
#include "MainWindow.h"
#include "ui/screens/PreparingBox.h"
#include "WindowFrame.h"

#include "core/ResultCodes.h"
#include "platform/MessageLoopWake.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
namespace
{
constexpr int pendingBoxMs = 200;
/** The result of a box that the program itself ended. */
constexpr int endedByProgram = 0;
} // namespace

bool ModalBoxRunner::HeldBox::isReady() const
{
    // A box that prepares itself answers for itself now; the flags it was queued with are
    // what was known then.
    if (const auto* preparing = dynamic_cast<const PreparingBox*> (box.get()))
        return preparing->isPrepared();
    return ready;
}

int ModalBoxRunner::HeldBox::getItemCount() const
{
    if (const auto* preparing = dynamic_cast<const PreparingBox*> (box.get()))
        return preparing->getPreparedItemCount();
    return itemCount;
}

ModalBoxRunner::ModalBoxRunner (MainWindow& window, WindowFrame& frame, ImprintingHost& imprinting, TrayMenuFlags& tray,
                                juce::KeyListener& keys, juce::MultiTimer& timers)
    : m_window (window), m_frame (frame), m_imprinting (imprinting), m_tray (tray), m_keys (keys), m_timers (timers)
{
    JUCE_ASSERT_MESSAGE_THREAD
}

ModalBoxRunner::~ModalBoxRunner()
{
    m_timers.stopTimer (MainWindow::pendingBoxTimer);
    m_heldBoxes.clear();
}

int ModalBoxRunner::run (Modal* box)
{
    // Every box runs here, in its own modal loop over the window. The loop keeps timers
    // running: the controller's update() returns at once while it is inside a box, and a
    // box that watches the device list ends with ModalResult::deviceListChanged when the
    // device goes, so the routine that asked resumes with that answer instead of waiting on.
    if (box == nullptr)
        return ModalResult::noBox;
    m_imprinting.pausePolling();
    if (m_menuBox != nullptr && m_menuBox != box)
    {
        m_menuBox->setVisible (false);
        m_menuBox->exitModalState (endedByProgram);
    }
    box->addKeyListener (&m_keys);
    m_tray.setBoxOpen (true);
    m_frame.setDimmed (true);

    // A window pushed partly off its monitor comes back to the main one first, so the box
    // over it is seen whole.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForPoint (m_window.getPosition()))
    {
        if (! display->userArea.contains (m_window.getBounds()))
            if (const auto* main = displays.getPrimaryDisplay())
                m_window.setTopLeftPosition (main->userArea.getX() + (main->userArea.getWidth() - m_window.getWidth()) / 2,
                                             main->userArea.getY() + (main->userArea.getHeight() - m_window.getHeight()) / 2);
    }

    auto& services = m_window.getServices();
    Modal* const outer = m_runningBox;
    m_runningBox = box;
    const int result = services.runModalLoop (*box);
    // The event loop that called us thinks nothing was dispatched now and would sleep through
    // a quit asked for by the box's caller or during the box; one extra turn lets it see it.
    Platform::wakeMessageLoop();
    m_runningBox = outer;
    box->removeKeyListener (&m_keys);

    m_frame.setDimmed (outer != nullptr);
    if (outer == nullptr)
    {
        // The last box closed: with no device left, the window waits for one again.
        m_tray.setWaitingForDevice (services.getDeviceCount() == 0);
        m_tray.setBoxOpen (false);
    }
    if (services.isQuitRequested())
        services.quit();
    if (outer == nullptr)
        m_imprinting.resumePolling();
    return result;
}

void ModalBoxRunner::queue (std::unique_ptr<Modal> box, bool ready, int itemCount)
{
    if (box == nullptr)
        return;
    m_heldBoxes.push_back ({ std::move (box), ready, itemCount });
    startPolling (pendingBoxMs);
}

void ModalBoxRunner::setHeadReady (bool ready, int itemCount)
{
    if (m_heldBoxes.empty())
        return;
    m_heldBoxes.front().ready = ready;
    m_heldBoxes.front().itemCount = itemCount;
}

bool ModalBoxRunner::isHeadReady() const
{
    return ! m_heldBoxes.empty() && m_heldBoxes.front().isReady();
}

int ModalBoxRunner::getHeadItemCount() const
{
    return m_heldBoxes.empty() ? 0 : m_heldBoxes.front().getItemCount();
}

void ModalBoxRunner::startPolling (int intervalMs)
{
    m_timers.startTimer (MainWindow::pendingBoxTimer, intervalMs);
}

void ModalBoxRunner::stopPolling()
{
    m_timers.stopTimer (MainWindow::pendingBoxTimer);
}

void ModalBoxRunner::poll()
{
    if (m_heldBoxes.empty())
    {
        stopPolling();
        return;
    }
    // Shown on the second tick that finds it ready, so that the window has settled first.
    if (isHeadReady() && ! isBoxOpen() && m_window.getState() == MainWindowState::DeviceReady)
    {
        if (getHeadItemCount() < 1)
            return;
        if (m_heldSecondTick)
        {
            m_heldSecondTick = false;
            showPending();
        }
        else
        {
            m_heldSecondTick = true;
        }
        return;
    }
    startPolling (pendingBoxMs);
}

void ModalBoxRunner::endShownHeldBox()
{
    // The held box speaks about the device that was there; a new one ends it.
    if (m_shownHeldBox != nullptr && m_shownHeldBox->isCurrentlyModal (false))
        m_shownHeldBox->exitModalState (endedByProgram);
}

void ModalBoxRunner::showPending()
{
    stopPolling();
    if (m_heldBoxes.empty())
        return;
    if (isBoxOpen())
    {
        // Never a second box over a running one: it waits for a later tick.
        startPolling (pendingBoxMs);
        return;
    }
    // Off the queue before it runs: a box queued meanwhile waits behind it, and the window
    // never shows two held boxes at once.
    auto held = std::move (m_heldBoxes.front());
    m_heldBoxes.pop_front();
    if (m_window.getServices().getCurrentDeviceFacts().has_value() && held.isReady() && held.getItemCount() >= 1)
    {
        const juce::ScopedValueSetter<Modal*> shown (m_shownHeldBox, held.box.get());
        run (held.box.get());
    }
    held.box.reset();
    if (! m_heldBoxes.empty())
        startPolling (pendingBoxMs);
}
} // namespace Linkora
