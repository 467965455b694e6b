#pragma once

#include "MainWindowServices.h"
#include "core/MainWindowState.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>

namespace Linkora
{
class BodyHost;
class ImprintingHost;
class MainWindow;
class ModalBoxRunner;
class TrayMenuFlags;
class WindowFrame;

/**
    Where the main window stands with the attached device: one state value and what each
    state shows (status text, progress, footer, drawer, body, imprinting screen, boxes), a new
    device taken up, the status of a ready device and what the status panel's button does.
    Message thread.
*/
class WindowStateMachine
{
public:
    WindowStateMachine (MainWindow& window, WindowFrame& frame, BodyHost& body, ImprintingHost& imprinting, ModalBoxRunner& boxes,
                        TrayMenuFlags& tray, juce::MultiTimer& timers);

    void setState (MainWindowState state);
    MainWindowState getState() const { return m_state; }
    /** Prepares the window for the current device. */
    void newDevice();

    void updateReadyStatus();
    juce::String uploadingText() const;
    juce::String uploadedText() const;
    juce::String noNewDataText() const;
    /** What the last sync of the device did: uploaded, or nothing new. */
    juce::String syncResultText (const DeviceFacts& device) const;
    void showChargeState (int chargeState);
    /** The error alert for an error pair and, on consent, a factory-reset request. */
    void offerFactoryReset (int errorNumber, int subCode);

    int getStatusAction() const { return m_statusAction; }
    void setStatusAction (int action) { m_statusAction = action; }
    bool isCalibrationSuggested() const { return m_calibrationSuggested; }
    void statusButtonClicked();
    /** A passing status text has had its time: shows what the state shows. */
    void passingTextEnded();
    /** The calibration tab came into view: it answers the suggestion to calibrate. */
    void calibrationTabShown();

    /** Timer 4: the no-device notice, when still without a device. */
    void noDeviceNoticeDue();

private:
    bool showPlainState (MainWindowState state);
    void showNoDevice (bool startNoDeviceTimer);
    void enableDrawerForDevice (const std::optional<DeviceFacts>& device);
    void deviceReady();
    /** The snapshot tool, when the options ask for it (a device is ready). */
    void startSnapshotTool();
    void deviceError();
    void imprintingReady();
    void runAndQuit (std::unique_ptr<Modal> box);
    void disableDrawer();

    MainWindow& m_window;
    WindowFrame& m_frame;
    BodyHost& m_body;
    ImprintingHost& m_imprinting;
    ModalBoxRunner& m_boxes;
    TrayMenuFlags& m_tray;
    juce::MultiTimer& m_timers;

    MainWindowState m_state = MainWindowState::Starting;
    int m_statusAction;
    bool m_calibrationSuggested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowStateMachine)
};
} // namespace Linkora
