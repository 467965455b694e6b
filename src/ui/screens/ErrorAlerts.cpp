/*
 * Maps an error code to a newly allocated alert box, with the unexpected-error box for codes that
 * have no case of their own.
 */
#include "ErrorAlerts.h"
#include "FirmwareUpdateInterruptedBox.h"
#include "MainWindow.h"
#include "VornAlertBox.h"
#include "core/ResultCodes.h"

namespace Linkora
{
// Never returns null, and the caller owns the box: runErrorAlert puts it in a unique_ptr and runs
// it modally.
VornAlertBox* showErrorAlert (const LinkoraError& error, const char*)
{
    if (error.code == errorNoConfiguration)
        return new VornAlertBox (MainWindow::getInstance(), "AlertBox::no-config-file", { "ButtonText::QUIT" });
    if (error.code == ErrorPair::unpluggedDuringUpdate)
        return new FirmwareUpdateInterruptedBox (MainWindow::getInstance(), "AlertBox::firmware-update-interrupted, device %s, device %s");
    if (error.code == ErrorPair::bootBlockUnavailable)
        return new VornAlertBox (MainWindow::getInstance(), "AlertBox::usb3-firmware-upgrade-denied", { "ButtonText::OK" }, true);
    return new VornAlertBox (MainWindow::getInstance(), "AlertBox::unexpected-error", { "ButtonText::QUIT" });
}
} // namespace Linkora
