#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class BodyHost;
class MainWindow;
class ModalBoxRunner;
class WindowFrame;

/**
    What the user can do with the main window itself: the drawer button (which first has the
    member profile synced again, waiting for it without freezing the window), the version
    label and the tray's About (the version box), factory reset with its question, help, and
    the tray's Settings, Restore and Report. Message thread.
*/
class WindowCommands : private juce::Timer
{
public:
    WindowCommands (MainWindow& window, WindowFrame& frame, BodyHost& body, ModalBoxRunner& boxes);
    ~WindowCommands() override;

    /** How often the drawer looks whether the profile sync it asked for is done, and how
        long after the click it opens anyway. The wait is measured on the clock, not counted
        in looks: a look comes late whenever the message thread is busy, and fifty late looks
        made a wait of five seconds one of six to nine. */
    static constexpr int profileSyncPollMs = 100;
    static constexpr int profileSyncWaitMs = 5000;

    /** The drawer button: opens a closed drawer (first tab first, after the profile sync),
        closes an open one; nothing while the drawer moves or waits. While it waits, the
        status panel shows it working. */
    void drawerClicked();
    bool isWaitingForProfileSync() const { return isTimerRunning(); }
    /** The device whose profile the drawer waits for went: the drawer stays shut. */
    void cancelDrawerWait();

    void showVersionBox();
    void confirmFactoryReset();
    void openHelp();
    /** Restore from the tray: the escape hatch, only with no device, none expected and
        nothing else going on. */
    void requestEscapeHatch();
    void showReportBox();
    /** Settings from the tray: as the drawer button, when the drawer is closed. */
    void openSettings();
    /** The status's calibrate action when exactly one shoe sensor wants calibrating: the
        calibration in one box, then its congratulations once applied. False (nothing shown)
        otherwise, when the calibration tab serves instead. */
    bool runCalibrationBoxes();

private:
    void timerCallback() override;

    MainWindow& m_window;
    WindowFrame& m_frame;
    BodyHost& m_body;
    ModalBoxRunner& m_boxes;
    juce::uint32 m_waitStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowCommands)
};
} // namespace Linkora
