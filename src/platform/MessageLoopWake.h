#pragma once

namespace Linkora::Platform
{
/** Makes the message loop's next wait for events return at once, one time.

    A modal loop run from inside a message or event callback leaves the event loop that
    called that callback believing it dispatched nothing, so it goes back to sleep in
    poll() without looking at whether the application has been asked to quit meanwhile.
    Once the quit message has been posted no timer or message can wake it any more: the
    program would sit there until the next X event or signal. Calling this after a modal
    loop ends turns that sleep into one more turn of the loop, which then sees the quit.

    Message thread only. The descriptor is made and registered on first use. */
void wakeMessageLoop();

/** Unregisters and closes the descriptor (shutdown); a later wakeMessageLoop makes a new one. */
void releaseMessageLoopWake();
} // namespace Linkora::Platform
