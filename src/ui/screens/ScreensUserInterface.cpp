/*
 * Forwards the program's user interface calls to the main window and the tray menu, and runs the
 * restore and error boxes. The window is fetched anew for each call and never stored here.
 */
#include "ScreensUserInterface.h"
#include "ErrorAlerts.h"
#include "MainWindow.h"
#include "TrayMenuController.h"
#include "VornAlertBox.h"

#include <memory>

namespace Linkora
{
void ScreensUserInterface::setState (MainWindowState state) { MainWindow::getInstance()->setState (state); }
// Even this query creates the window when there is none, because getInstance does.
MainWindowState ScreensUserInterface::getState() const { return MainWindow::getInstance()->getState(); }
void ScreensUserInterface::setStatusText (const juce::String& key) { MainWindow::getInstance()->setStatusText (key); }
void ScreensUserInterface::setProgress (double fraction) { MainWindow::getInstance()->setProgress (fraction); }
void ScreensUserInterface::showSitRep (const SitRep& report) { MainWindow::getInstance()->showSitRep (report); }
void ScreensUserInterface::newDevice() { MainWindow::getInstance()->newDevice(); }

void ScreensUserInterface::disableRestoreMenuItem()
{
    TrayMenuController::getInstance()->setItemEnabled (TrayMenuController::restoreItem, false);
}

void ScreensUserInterface::resetToFactoryDefaults (int, int) {}
void ScreensUserInterface::refreshCurrentBody() { MainWindow::getInstance()->updateCurrentBody(); }

int ScreensUserInterface::runEscapeHatchBox()
{
    // The box can live on the stack because runModalBox returns only after its modal loop has
    // ended.
    VornAlertBox box (MainWindow::getInstance(), "EscapeHatchBox::restore-device", { "ButtonText::RESTORE", "ButtonText::CANCEL" });
    return MainWindow::getInstance()->runModalBox (&box);
}

int ScreensUserInterface::runErrorAlert (const LinkoraError& error, const juce::String& deviceName)
{
    // Takes ownership of the raw pointer, so the alert is deleted once its modal result has been
    // obtained.
    std::unique_ptr<VornAlertBox> alert (showErrorAlert (error, deviceName.toRawUTF8()));
    return alert != nullptr ? MainWindow::getInstance()->runModalBox (alert.get()) : ModalResult::noBox;
}

void ScreensUserInterface::launchInBrowser (const juce::String& url)
{
    juce::URL (url).launchInDefaultBrowser();
}
} // namespace Linkora
