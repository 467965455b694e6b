#pragma once

#include "core/MainWindowState.h"
#include "core/SitRep.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
class VornAlertBox;

/**
    The program's main window. A singleton created on first use under the main-window
    lock; every member is for the message thread.
*/
class MainWindow : public juce::DocumentWindow, private juce::MultiTimer
{
public:
    static MainWindow* getInstance();
    static MainWindow* getInstanceWithoutCreating();
    static void deleteInstance();

    /** Sets one of the states; an unchanged state is ignored. */
    void setState (MainWindowState state);
    MainWindowState getState() const { return m_state; }

    /** Shows the progress of the current work, 0.0 to 1.0. */
    void setProgress (double fraction);
    double getProgress() const { return m_progress; }

    /** Shows a status text. */
    void setStatusText (const juce::String& text);

    /** Runs a modal box inside the window and returns its result; the caller deletes the box. */
    int runModalBox (VornAlertBox* box);

    /** Shows a situation report taken over from the controller. */
    void showSitRep (const SitRep& report);

    /** Prepares the window for the current device. */
    void newDevice();

    void setDrawerButtonEnabled (bool enabled) { m_drawerEnabled = enabled; }
    bool isDrawerButtonEnabled() const { return m_drawerEnabled; }

    /** Calls the update hook of the body the window shows, if it has one. */
    void updateCurrentBody() {}

    /** Set when the member web site was opened for the user after an upload. */
    void setWebPageOpened (bool opened) { m_webPageOpened = opened; }
    bool isWebPageOpened() const { return m_webPageOpened; }

    //==============================================================================
    // The queued modal box: a box that waits until the window may show it.

    /** Queues a box (taken over), replacing one still queued; `ready` says whether it may be
        shown, `itemCount` how much it has to show (nothing: it is never shown). */
    void queueModalBox (std::unique_ptr<VornAlertBox> box, bool ready, int itemCount);
    bool hasPendingModalBox() const { return m_pendingBox != nullptr; }
    bool isPendingModalBoxReady() const { return m_pendingBoxReady; }
    int getPendingModalBoxItemCount() const { return m_pendingBoxItems; }
    /** Whether a box runs in the window now. */
    bool isModalBoxOpen() const { return m_openBoxes > 0; }
    void setShowPendingModalBoxNow (bool now) { m_showPendingNow = now; }
    bool isShowPendingModalBoxNow() const { return m_showPendingNow; }
    /** Shows the queued box now (modally) and empties the queue. */
    void showPendingModalBox();
    /** Looks at the queued box again after `intervalMs` (timer 3). */
    void startPendingModalBoxTimer (int intervalMs) { startTimer (pendingBoxTimer, intervalMs); }

    /** Brings the window in front of the others. */
    void bringToFront();

    void closeButtonPressed() override;

private:
    MainWindow();
    ~MainWindow() override;

    void timerCallback (int timerId) override;

    /** The timer that looks at the queued modal box again. */
    static constexpr int pendingBoxTimer = 3;

    class Content;
    std::unique_ptr<VornAlertBox> m_pendingBox;
    bool m_pendingBoxReady = false, m_showPendingNow = false, m_webPageOpened = false;
    int m_pendingBoxItems = 0;
    int m_openBoxes = 0;
    MainWindowState m_state = MainWindowState::Starting;
    double m_progress = 0.0;
    bool m_drawerEnabled = true;
    Content* m_content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace Linkora
