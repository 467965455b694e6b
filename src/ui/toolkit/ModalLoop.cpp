#include "ModalLoop.h"

#include "platform/EventWait.h"

#include <memory>

namespace Linkora
{
namespace
{
struct ModalOutcome
{
    bool finished = false;
    int result = 0;
};
} // namespace

int ModalLoop::run (juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! component.isCurrentlyModal (false))
        component.enterModalState (true);
    if (! component.isCurrentlyModal (false))
        return 0;  // the toolkit refused it (the component is not on the screen)

    const juce::WeakReference<juce::Component> lastFocus (juce::Component::getCurrentlyFocusedComponent());
    // Shared with the callback: a quit ends this loop before the box ends, and the callback
    // then comes after this frame has gone.
    const auto outcome = std::make_shared<ModalOutcome>();
    juce::ModalComponentManager::getInstance()->attachCallback (&component, juce::ModalCallbackFunction::create ([outcome] (int result) {
        outcome->result = result;
        outcome->finished = true;
    }));

    auto* messages = juce::MessageManager::getInstance();
    while (! outcome->finished && ! messages->hasStopMessageBeenSent())
    {
        JUCE_TRY
        {
            Platform::dispatchNextEventWaiting();
        }
        JUCE_CATCH_EXCEPTION
    }

    if (auto* focus = lastFocus.get(); focus != nullptr && focus->isShowing() && ! focus->isCurrentlyBlockedByAnotherModalComponent())
        focus->grabKeyboardFocus();
    return outcome->result;
}
} // namespace Linkora
