#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    The nested message loop in which a box waits for its answer. A box may wait all day; the
    toolkit's own loop naps a millisecond between looks at the queue, so a box left open kept
    the message thread awake about a thousand times a second. This one sleeps until a message
    or an event comes, as the application's main loop does: timers, device changes, posted
    messages and the window's events are all delivered as before.
*/
class ModalLoop
{
public:
    /** Makes the component modal when it is not yet, runs the message loop until its modal
        state ends and answers its result. A quit asked for meanwhile ends the loop early with
        0. The keyboard focus goes back to where it was, when that is still there and no box
        blocks it. Message thread. */
    static int run (juce::Component& component);

private:
    ModalLoop() = delete;
};
} // namespace Linkora
