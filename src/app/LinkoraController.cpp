#include "LinkoraController.h"

namespace Linkora
{
LinkoraController* LinkoraController::getInstance()
{
    // Never deleted: routines may still reach it while the application shuts down.
    static LinkoraController* instance = new LinkoraController();
    return instance;
}

void LinkoraController::timerCallback()
{
    // The connection routine joins here with the controller's own work.
}

void LinkoraController::changeListenerCallback (juce::ChangeBroadcaster*)
{
}
} // namespace Linkora
