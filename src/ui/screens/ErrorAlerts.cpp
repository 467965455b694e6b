#include "ErrorAlerts.h"
#include "MainWindow.h"
#include "VornAlertBox.h"

namespace Linkora
{
VornAlertBox* showErrorAlert (const LinkoraError& error, const char*)
{
    if (error.code == errorNoConfiguration)
        return new VornAlertBox (MainWindow::getInstance(), "AlertBox::no-config-file", { "ButtonText::QUIT" });
    return new VornAlertBox (MainWindow::getInstance(), "AlertBox::unexpected-error", { "ButtonText::QUIT" });
}
} // namespace Linkora
