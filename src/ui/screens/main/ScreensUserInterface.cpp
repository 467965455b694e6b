#include "ScreensUserInterface.h"
#include "BodyHost.h"
#include "MainWindow.h"
#include "ModalBoxRunner.h"
#include "PostToMainWindow.h"
#include "SitRepRouter.h"
#include "TrayMenuFlags.h"
#include "WindowStateMachine.h"
#include "ui/screens/ScreenHost.h"
#include "ui/screens/tray/TrayMenuController.h"
#include "ui/screens/boxes/AlertFactory.h"
#include "ui/screens/boxes/EscapeHatchBox.h"
#include "ui/screens/boxes/PageNotOpenedBox.h"
#include "ui/screens/boxes/UpdateAlertBox.h"
#include "ui/screens/boxes/VornAlertBox.h"
#include "core/Log.h"
#include "platform/WebBrowser.h"

#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "ScreensUserInterface";

namespace
{
/** Runs a box the factory made inside the main window and deletes it; noBox for none. */
int runAndDelete (VornAlertBox* made)
{
    const std::unique_ptr<VornAlertBox> box (made);
    return box != nullptr ? MainWindow::getInstance()->runModalBox (box.get()) : ModalResult::noBox;
}
} // namespace

// The window is made and changed on the message thread only; a call from another thread is
// posted there without looking the window up here, since getInstance would make one on the
// calling thread when there is none.
void ScreensUserInterface::setState (MainWindowState state)
{
    if (! postedToMainWindow ([state] (MainWindow& window) { window.setState (state); }))
        MainWindow::getInstance()->setState (state);
}

MainWindowState ScreensUserInterface::getState() const { return MainWindow::getInstance()->getState(); }

void ScreensUserInterface::setStatusText (const juce::String& key)
{
    if (! postedToMainWindow ([key] (MainWindow& window) { window.setStatusText (key); }))
        MainWindow::getInstance()->setStatusText (key);
}

void ScreensUserInterface::setPassingStatusText (const juce::String& key)
{
    if (! postedToMainWindow ([key] (MainWindow& window) { window.setPassingStatusText (key); }))
        MainWindow::getInstance()->setPassingStatusText (key);
}

void ScreensUserInterface::setProgress (double fraction)
{
    if (! postedToMainWindow ([fraction] (MainWindow& window) { window.setProgress (fraction); }))
        MainWindow::getInstance()->setProgress (fraction);
}
void ScreensUserInterface::showSitRep (const SitRep& report) { MainWindow::getInstance()->getSitReps().showLater (report); }
void ScreensUserInterface::newDevice() { MainWindow::getInstance()->getStates().newDevice(); }

void ScreensUserInterface::disableRestoreMenuItem()
{
    MainWindow::getInstance()->getTrayMenu().withdrawRestore();
}

void ScreensUserInterface::resetToFactoryDefaults (int code, int subCode) { MainWindow::getInstance()->getStates().offerFactoryReset (code, subCode); }
void ScreensUserInterface::refreshCurrentBody() { MainWindow::getInstance()->getBodyHost().refresh(); }

int ScreensUserInterface::runEscapeHatchBox()
{
    EscapeHatchBox box (MainWindow::getInstance());
    return MainWindow::getInstance()->runModalBox (&box);
}

int ScreensUserInterface::runErrorAlert (const LinkoraError& error, const juce::String&)
{
    // The device concerned is the one attached now (none after an unplug).
    const auto device = getScreenHost().getAttachedDevice();
    return runAndDelete (showErrorAlert (error, device.get()));
}

bool ScreensUserInterface::launchInBrowser (const juce::String& url)
{
    // Our own launcher: no shell, the user's file-creation mask, and only a web address.
    if (Platform::openInBrowser (url))
        return true;
    LK_LOG (LogError, "no browser could be started for a web page\n");
    showPageNotOpened (url);
    return false;
}

void ScreensUserInterface::showPageNotOpened (const juce::String& url)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The user is to read this now, whatever the asker still waits for.
    juce::MouseCursor::hideWaitCursor();
    // A page asked for from inside a box (the about box's credits or PAIR, an alert's HELP,
    // the first-use pictures' LOGIN) is told over that box, which stays open beneath: the
    // window's own runner would end a box opened from the menu.
    if (auto* asking = dynamic_cast<Modal*> (juce::Component::getCurrentlyModalComponent()))
    {
        PageNotOpenedBox box (asking, url);
        box.runModal();
        return;
    }
    auto* window = MainWindow::getInstanceWithoutCreating();
    PageNotOpenedBox box (window, url);
    if (window != nullptr)
        window->runModalBox (&box);
    else
        box.runModal();
}

int ScreensUserInterface::runUpdateBox (int kind, const juce::String&, const juce::String& releaseNotes, const LinkoraError& error,
                                        bool restoresFactorySettings)
{
    const auto device = getScreenHost().getAttachedDevice();
    return runAndDelete (runUpdateAlert (kind, error.code, device.get(), releaseNotes, restoresFactorySettings));
}

int ScreensUserInterface::runFirmwareAlert (int kind, const LinkoraError& error)
{
    const auto device = getScreenHost().getAttachedDevice();
    return runAndDelete (showAlert (kind, device.get(), error.code, error.subCode));
}

int ScreensUserInterface::runDeviceAlert (int kind)
{
    const auto device = getScreenHost().getAttachedDevice();
    return runAndDelete (showDeviceAlert (kind, device.get()));
}

void ScreensUserInterface::updateCurrentBody() { MainWindow::getInstance()->getBodyHost().enter(); }
void ScreensUserInterface::setWebPageOpened (bool opened) { MainWindow::getInstance()->setWebPageOpened (opened); }

UserInterface::PendingModalBox ScreensUserInterface::getPendingModalBox() const
{
    const auto& boxes = MainWindow::getInstance()->getBoxes();
    PendingModalBox box;
    box.queued = boxes.hasPending();
    box.ready = boxes.isHeadReady();
    box.itemCount = boxes.getHeadItemCount();
    box.otherBoxOpen = boxes.isBoxOpen();
    box.showNow = boxes.isShowPendingNow();
    return box;
}

void ScreensUserInterface::setShowPendingModalBoxNow (bool now) { MainWindow::getInstance()->getBoxes().setShowPendingNow (now); }
void ScreensUserInterface::showPendingModalBox() { MainWindow::getInstance()->getBoxes().showPending(); }
void ScreensUserInterface::startPendingModalBoxTimer (int intervalMs) { MainWindow::getInstance()->getBoxes().startPolling (intervalMs); }

UserInterface::ProgressView ScreensUserInterface::getProgressView() const
{
    auto& panel = MainWindow::getInstance()->getStatusPanel();
    auto& bar = panel.getProgressBar();
    return { panel.isVisible() && bar.isVisible(), bar.getShownValue(), bar.getTarget(), bar.isEasing() };
}

void ScreensUserInterface::bringToFront() { MainWindow::getInstance()->bringToFront(); }
} // namespace Linkora
