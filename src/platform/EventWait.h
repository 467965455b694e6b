#pragma once

namespace Linkora::Platform
{
/** Dispatches the next message or event waiting on the message thread; with none waiting,
    sleeps until one comes (a posted message, a timer's message, an X event, a registered
    descriptor) and dispatches that. The toolkit's own nested loops nap a millisecond and look
    again instead, waking the thread about a thousand times a second for as long as they run;
    a loop built on this one wakes only when there is something to do.

    Returns at once when the application has been asked to quit. Message thread. */
void dispatchNextEventWaiting();
} // namespace Linkora::Platform
