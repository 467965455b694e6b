#pragma once

#include <memory>

#include <juce_events/juce_events.h>

#include <functional>

typedef struct _XDisplay Display;
union _XEvent;

namespace Linkora::Platform
{
/**
    A connection of the program's own to the toolkit's display, whose events are read on the
    message thread as they come (the message loop watches its descriptor): for what must hear
    the display's events about windows that the toolkit does not read (another client's window,
    properties the toolkit ignores), with no polling. A lost connection only ends its reading
    and tells `onLost`: the display going away is the toolkit's own connection's to report, and
    this one alone may go (a client that kills its windows' owner ends just this connection).
    Each turn of the message loop reads only the events waiting at its start, so that a flood
    of them never holds the loop. Message thread.
*/
class EventConnection : private juce::AsyncUpdater
{
public:
    using Handler = std::function<void (const _XEvent&)>;

    /** Opens the connection, if the toolkit has a display; `handler` gets every event, and
        `onLost` (if any) is called once, later, from the message loop, when the connection
        was lost. */
    explicit EventConnection (Handler handler, std::function<void()> onLost = {});
    ~EventConnection();

    /** The connection; null when it could not be opened or was lost. */
    ::Display* display() const;

    /** Hands every event already read to the handler (a request that waits for an answer reads
        the events before it into Xlib's queue, where the descriptor no longer shows them). */
    void readEvents();

    /** Has the events that a request waiting for an answer read into Xlib's queue handed on
        from the message loop's next turn, not from inside the caller. */
    void readQueuedEventsLater();

    EventConnection (const EventConnection&) = delete;
    EventConnection& operator= (const EventConnection&) = delete;

private:
    static void connectionLost (::Display*, void* self);
    void handleAsyncUpdate() override;

    Handler m_handler;
    std::function<void()> m_onLost;
    ::Display* m_display = nullptr;
    bool m_lost = false, m_reading = false;
    // The loop may still call the descriptor's callback in the turn in which the connection
    // was closed (from another descriptor's callback): the callback asks this first.
    std::shared_ptr<bool> m_open = std::make_shared<bool> (true);
};
} // namespace Linkora::Platform
