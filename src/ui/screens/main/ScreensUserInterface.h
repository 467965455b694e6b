/*
 * Declares the concrete screens behind the abstract UserInterface, so that callers can drive the
 * window without knowing its classes. It holds no fields: whatever the calls change is kept
 * elsewhere. Some calls push state, text or progress to the window, others run a box and hand back
 * an int as its result. The pending modal box has its own small group: a query, a flag, a show
 * call and a timer. Every method is an override, so a signature changed in the base must be
 * changed here too.
 */
#pragma once

#include "core/UserInterface.h"

namespace Linkora
{
/** The user interface of the real program: the main window, its boxes and the tray menu. */
class ScreensUserInterface : public UserInterface
{
public:
    void setState (MainWindowState state) override;
    MainWindowState getState() const override;
    void setStatusText (const juce::String& key) override;
    void setPassingStatusText (const juce::String& key) override;
    void setProgress (double fraction) override;
    void showSitRep (const SitRep& report) override;
    void newDevice() override;
    void disableRestoreMenuItem() override;
    void resetToFactoryDefaults (int code, int subCode) override;
    void refreshCurrentBody() override;
    int runEscapeHatchBox() override;
    int runErrorAlert (const LinkoraError& error, const juce::String& deviceName) override;
    bool launchInBrowser (const juce::String& url) override;
    void showPageNotOpened (const juce::String& url) override;
    int runUpdateBox (int kind, const juce::String& moreInfoUrl, const juce::String& moreInfoText, const LinkoraError& error,
                      bool restoresFactorySettings) override;
    int runFirmwareAlert (int kind, const LinkoraError& error) override;
    int runDeviceAlert (int kind) override;
    void updateCurrentBody() override;
    void setWebPageOpened (bool opened) override;
    PendingModalBox getPendingModalBox() const override;
    void setShowPendingModalBoxNow (bool now) override;
    void showPendingModalBox() override;
    void startPendingModalBoxTimer (int intervalMs) override;
    ProgressView getProgressView() const override;
    void bringToFront() override;
};
} // namespace Linkora
