/*
 * Keeps the single main window, shows state, status and progress in it, and runs modal boxes over
 * it. The instance pointer is read and changed under the main window lock. Setters write straight
 * to the labels and bar of the content component, which the window owns and which must exist
 * before the first of them is called. A box can also be queued: it sits in a one-place queue until
 * a timer tick finds it ready, no other box open and the device ready.
 */
#include "MainWindow.h"
#include "SteadyProgressBar.h"
#include "VornAlertBox.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/ProcessConstants.h"
#include "core/ProcessLocks.h"
#include "core/ResourceRegistry.h"

namespace Linkora
{
static constexpr const char* kLogSource = "MainWindow";

namespace
{
MainWindow* instance = nullptr;
} // namespace

/** The window's content: the state, the status text and a progress bar. */
class MainWindow::Content : public juce::Component
{
public:
    Content()
    {
        addAndMakeVisible (stateLabel);
        addAndMakeVisible (statusLabel);
        addAndMakeVisible (progressBar);
        stateLabel.setJustificationType (juce::Justification::centred);
        stateLabel.setFont (juce::Font (20.0f, juce::Font::bold));
        statusLabel.setJustificationType (juce::Justification::centred);
        setSize (480, 320);
    }

    // Slices are cut from the top in order, each from what the last one left. At 480 by 320 the
    // margin leaves 432 by 272: 136 high for the state, 40 for the status, 24 for the bar, the
    // rest empty.
    void resized() override
    {
        auto area = getLocalBounds().reduced (24);
        stateLabel.setBounds (area.removeFromTop (area.getHeight() / 2));
        statusLabel.setBounds (area.removeFromTop (40));
        progressBar.setBounds (area.removeFromTop (24));
    }

    juce::Label stateLabel, statusLabel;
    SteadyProgressBar progressBar;
};

// The lock is held while the window is built, so two threads cannot each make one. The pointer is
// set only after the constructor returns, so nothing the constructor calls may come back here: it
// would still find null and build another.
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
    // The pointer is cleared under the lock but the window is deleted after it is released, so the
    // destructor does not run with the lock held, and lookups made meanwhile no longer find the
    // dying window.
    MainWindow* doomed = nullptr;
    {
        const juce::ScopedLock lock (getMainWindowLock());
        doomed = instance;
        instance = nullptr;
    }
    delete doomed;
}

MainWindow::MainWindow()
    : juce::DocumentWindow (applicationName, juce::Colour (251, 251, 250),
                            juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton)
{
    setUsingNativeTitleBar (true);
    m_content = new Content();
    // The window deletes the content from here on; m_content is only a borrowed pointer to it.
    setContentOwned (m_content, true);
    if (hasResource ("icon_32x32_png"))
        setIcon (getResourceImage ("icon_32x32_png"));
    setState (MainWindowState::Starting);
    m_content->stateLabel.setText (getStateName (m_state), juce::dontSendNotification);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

MainWindow::~MainWindow()
{
    stopTimer (pendingBoxTimer);
}

void MainWindow::setState (MainWindowState state)
{
    // An unchanged state is skipped only once the label has text, so the constructor's first call
    // still fills it in.
    if (state == m_state && m_content->stateLabel.getText().isNotEmpty())
        return;
    m_state = state;
    LK_LOG (LogInfo, "setState %s\n", getStateName (state));
    m_content->stateLabel.setText (getStateName (state), juce::dontSendNotification);
}

void MainWindow::setProgress (double fraction)
{
    m_progress = juce::jlimit (0.0, 1.0, fraction);
    m_content->progressBar.setProgress (m_progress);
}

void MainWindow::setStatusText (const juce::String& text)
{
    m_content->statusLabel.setText (translate (text.toRawUTF8()), juce::dontSendNotification);
}

// Does not take the box over; the caller keeps it alive until this returns. The open count goes up
// for the length of the modal loop and is put back on the way out, so a nested box takes it from 1
// to 2 and back to 1.
int MainWindow::runModalBox (VornAlertBox* box)
{
    if (box == nullptr)
        return 0;
    const juce::ScopedValueSetter<int> open (m_openBoxes, m_openBoxes + 1);
    return box->runModal();
}

// There is one place in the queue: a box still waiting there is replaced.
void MainWindow::queueModalBox (std::unique_ptr<VornAlertBox> box, bool ready, int itemCount)
{
    m_pendingBox = std::move (box);
    m_pendingBoxReady = ready;
    m_pendingBoxItems = itemCount;
}

void MainWindow::showPendingModalBox()
{
    stopTimer (pendingBoxTimer);
    // Out of the queue first: the box's modal loop may queue the next one.
    auto box = std::move (m_pendingBox);
    m_pendingBoxReady = false;
    m_pendingBoxItems = 0;
    if (box != nullptr)
        runModalBox (box.get());
}

void MainWindow::timerCallback (int timerId)
{
    // Returning early below leaves the timer running, so the same test is made again on the next
    // tick. An empty queue, or a ready box with 0 items, stops the timer and shows nothing.
    if (timerId != pendingBoxTimer)
        return;
    // The box waits until it is ready and the window is free for it.
    if (m_pendingBox != nullptr && (! m_pendingBoxReady || isModalBoxOpen() || m_state != MainWindowState::DeviceReady))
        return;
    stopTimer (pendingBoxTimer);
    if (m_pendingBox != nullptr && m_pendingBoxItems > 0)
        showPendingModalBox();
}

void MainWindow::showSitRep (const SitRep& report)
{
    LK_LOG (LogInfo, "showSitRep realm %d error %d/%d: %s\n", report.realm, report.errorNumber, report.errorSubCode,
            report.text.toRawUTF8());
    setStatusText (report.text);
}

void MainWindow::newDevice()
{
    LK_LOG (LogInfo, "newDevice\n");
}

void MainWindow::bringToFront()
{
    setVisible (true);
    toFront (true);
    // Switching always-on-top on and straight off raises the window over other programs' windows
    // without pinning it there.
    setAlwaysOnTop (true);
    setAlwaysOnTop (false);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}
} // namespace Linkora
