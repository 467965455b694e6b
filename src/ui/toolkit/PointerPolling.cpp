#include "PointerPolling.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
namespace
{
/** The desktop keeps the timer that polls as a private base and offers no way to stop it; a
    C-style cast is the one conversion the language allows to an inaccessible base. */
juce::Timer& desktopTimer()
{
    return *((juce::Timer*) &juce::Desktop::getInstance());
}
} // namespace

void PointerPolling::pause()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Left to the desktop to start again as its listeners change.
    desktopTimer().stopTimer();
}

void PointerPolling::resume()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A listener that comes and goes has the desktop look at its listeners again, and poll
    // where any is left.
    struct Passer : juce::MouseListener
    {
    } passer;
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (&passer);
    desktop.removeGlobalMouseListener (&passer);
}

bool PointerPolling::isPolling()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return desktopTimer().isTimerRunning();
}
} // namespace Linkora
