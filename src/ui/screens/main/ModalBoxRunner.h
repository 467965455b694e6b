#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <deque>
#include <memory>

namespace Linkora
{
class ImprintingHost;
class MainWindow;
class Modal;
class TrayMenuFlags;
class WindowFrame;

/**
    Runs every modal box of the screens over the main window, one at a time: the window dims,
    comes back on screen when it was pushed off, and the tray's About and Restore items are
    disabled while a box runs. Also holds the boxes that wait to be shown (the first-use screen)
    and shows the one at the head of the queue once the device is ready (timer 3). Message
    thread.
*/
class ModalBoxRunner
{
public:
    ModalBoxRunner (MainWindow& window, WindowFrame& frame, ImprintingHost& imprinting, TrayMenuFlags& tray,
                    juce::KeyListener& keys, juce::MultiTimer& timers);
    ~ModalBoxRunner();

    /** Runs a box over the window and returns its result (ModalResult::noBox for none). */
    int run (Modal* box);
    /** The box the user opened from a menu (the version box): another box ends it. */
    void setMenuBox (Modal* box) { m_menuBox = box; }
    bool isBoxOpen() const { return m_runningBox != nullptr; }
    Modal* getRunningBox() const { return m_runningBox; }

    /** Queues a box (taken over) behind those already held; `ready` says whether it may be
        shown, `itemCount` how much it has to show (nothing: it waits). */
    void queue (std::unique_ptr<Modal> box, bool ready, int itemCount);
    /** The held boxes go (a new device's first-use screen replaces them). */
    void clearQueue() { m_heldBoxes.clear(); }
    void setHeadReady (bool ready, int itemCount);
    bool hasPending() const { return ! m_heldBoxes.empty(); }
    int getNumPending() const { return (int) m_heldBoxes.size(); }
    bool isHeadReady() const;
    int getHeadItemCount() const;
    void setShowPendingNow (bool now) { m_showPendingNow = now; }
    bool isShowPendingNow() const { return m_showPendingNow; }

    /** Timer 3: the box at the head of the queue is shown on the second tick that finds it
        ready while the device is ready and no other box runs. */
    void poll();
    /** Shows the box at the head of the queue now (when it is ready and a device is there)
        and takes it off the queue. */
    void showPending();
    /** Looks at the queued box again after `intervalMs` (timer 3). */
    void startPolling (int intervalMs);
    void stopPolling();
    /** The held box that is shown speaks about the device that was there: it ends. */
    void endShownHeldBox();

private:
    MainWindow& m_window;
    WindowFrame& m_frame;
    ImprintingHost& m_imprinting;
    TrayMenuFlags& m_tray;
    juce::KeyListener& m_keys;
    juce::MultiTimer& m_timers;

    struct HeldBox
    {
        std::unique_ptr<Modal> box;
        bool ready = false;
        int itemCount = 0;

        bool isReady() const;
        int getItemCount() const;
    };
    std::deque<HeldBox> m_heldBoxes;
    bool m_heldSecondTick = false, m_showPendingNow = false;
    Modal* m_runningBox = nullptr;
    Modal* m_menuBox = nullptr;
    Modal* m_shownHeldBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalBoxRunner)
};
} // namespace Linkora
