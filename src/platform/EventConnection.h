#pragma once

#include <functional>

typedef struct _XDisplay Display;
union _XEvent;

namespace Linkora::Platform
{
/**
    A connection of the program's own to the toolkit's display, whose events are read on the
    message thread as they come (the message loop watches its descriptor): for what must hear
    the display's events about windows that the toolkit does not read (another client's window,
    properties the toolkit ignores), with no polling. A lost display only ends its reading: the
    toolkit's own connection tells the program. Message thread.
*/
class EventConnection
{
public:
    using Handler = std::function<void (const _XEvent&)>;

    /** Opens the connection, if the toolkit has a display; `handler` gets every event. */
    explicit EventConnection (Handler handler);
    ~EventConnection();

    /** The connection; null when it could not be opened or was lost. */
    ::Display* display() const;

    /** Hands every event already read to the handler (a request that waits for an answer reads
        the events before it into Xlib's queue, where the descriptor no longer shows them). */
    void readEvents();

    EventConnection (const EventConnection&) = delete;
    EventConnection& operator= (const EventConnection&) = delete;

private:
    static void connectionLost (::Display*, void* self);

    Handler m_handler;
    ::Display* m_display = nullptr;
    bool m_lost = false, m_reading = false;
};
} // namespace Linkora::Platform
