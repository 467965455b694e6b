/*
 * Picks how a calibration box is run: the replacement runner first, then the main window, then the
 * box's own loop.
 */
#include "CalibrationBoxRunner.h"

#include "ui/screens/main/MainWindow.h"
#include "ui/toolkit/ModalBox.h"

namespace Linkora
{
namespace
{
CalibrationBoxRunner::Runner& replacement()
{
    // Built on first use, so it is ready whatever the order of static initialisation.
    static CalibrationBoxRunner::Runner runner;
    return runner;
}
} // namespace

int CalibrationBoxRunner::run (Modal& box)
{
    if (replacement())
        return replacement() (box);
    if (auto* window = MainWindow::getInstanceWithoutCreating())
        return window->runModalBox (&box);
    return box.runModal();
}

void CalibrationBoxRunner::setRunner (Runner runner)
{
    replacement() = std::move (runner);
}
} // namespace Linkora
