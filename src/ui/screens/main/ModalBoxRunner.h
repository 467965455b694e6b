#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <deque>
#include <memory>

namespace Linkora
{
class ImprintingHost;
class MainWindow;
class Modal;
class WindowFrame;

/**
    Runs every modal box of the screens over the main window, one at a time: the window dims,
    comes back on screen when it was pushed off, and the tray's About and Restore items are
    disabled while a box runs. Also holds the boxes that wait to be shown (the first-use screen)
    and shows the one at the head of the queue once the device is ready (timer 3). Owns the
    tray flags the window sets. Message thread.
*/
class ModalBoxRunner
{
public:
    ModalBoxRunner (MainWindow& window, WindowFrame& frame, ImprintingHost& imprinting, juce::KeyListener& keys,
                    juce::MultiTimer& timers);
    ~ModalBoxRunner();

    /** Enables or disables an item of the tray menu (TrayMenuController::Item). */
    static void setTrayFlag (int item, bool enabled);

    int run (Modal* box);
    /** The box the user opened from a menu (the version box): another box ends it. */
    void setMenuBox (Modal* box) { m_menuBox = box; }
    bool isBoxOpen() const { return m_runningBox != nullptr; }
    Modal* getRunningBox() const { return m_runningBox; }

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

    void poll();
    void showPending();
    void startPolling (int intervalMs);
    void stopPolling();
    /** The held box that is shown speaks about the device that was there: it ends. */
    void endShownHeldBox();

private:
    MainWindow& m_window;
    WindowFrame& m_frame;
    ImprintingHost& m_imprinting;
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
