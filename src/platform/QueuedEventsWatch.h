#pragma once

namespace Linkora::Platform
{
/**
    Keeps X events from waiting in Xlib's queue for the next one to come.

    The toolkit reads the display connection's events when its descriptor turns readable.
    A call that waits for the server's answer (the pointer's position, which an open menu
    asks for many times a second, a window's attributes, a sync) reads the events that came
    before the answer into Xlib's own queue, where poll() does not see them: they wait there
    until the server sends something more. On a still screen that is until the mouse moves:
    an Escape pressed on an open menu while it asked for the pointer did nothing, and the
    next key then did both its own work and the first one's.

    The watch looks at that queue once a frame of the toolkit's windows; while events wait
    in it, it has the server send the program an event of its own, which turns the
    descriptor readable, and the toolkit reads them all in their order (its own event goes
    to a window of the watch's, which the toolkit passes over).

    While the toolkit has no window at all the watch rests, with nothing to wake the program,
    until `resumeQueuedEventsWatch` says that the program put one on the screen again.

    Message thread. Starting needs the toolkit's display connection (nothing happens without
    one); stop before that connection closes. Starting twice keeps one watch.
*/
void startQueuedEventsWatch();
/** Has a resting watch follow the windows the toolkit has now; call it after putting a window
    on the screen while the toolkit had none. Nothing when no watch was started. */
void resumeQueuedEventsWatch();
void stopQueuedEventsWatch();
} // namespace Linkora::Platform
