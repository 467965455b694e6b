#include "EventWait.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The event loop's own step, which the application's main loop runs: with `false` it sleeps
// in poll() until a message or a registered descriptor is ready. The toolkit declares it the
// same way where it runs a message loop of its own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Linkora::Platform
{
void dispatchNextEventWaiting()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->hasStopMessageBeenSent())
        return;
    juce::dispatchNextMessageOnSystemQueue (false);
}
} // namespace Linkora::Platform
