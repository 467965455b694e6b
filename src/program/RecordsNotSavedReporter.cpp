#include "RecordsNotSavedReporter.h"

#include "ui/screens/boxes/RecordsNotSavedBox.h"
#include "ui/screens/main/MainWindow.h"

#include <memory>

namespace Linkora
{
void RecordsNotSavedReporter::reportWriteFailure (const juce::File& file, WriteFailureReason reason)
{
    // Nothing of this object is captured: the box may come after the reporter was taken away.
    juce::MessageManager::callAsync ([folder = file.getParentDirectory(), reason] {
        // The window goes at shutdown: a failure told then is in the log alone.
        auto* window = MainWindow::getInstanceWithoutCreating();
        if (window == nullptr)
            return;
        RecordsNotSavedBox box (window, reason, folder);
        window->runModalBox (&box);
    });
}
} // namespace Linkora
