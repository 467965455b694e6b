#pragma once

#include <memory>

#include <juce_events/juce_events.h>

#include <functional>
#include <string>

struct sd_bus;

namespace Linkora::Platform
{
/**
    A D-Bus connection whose messages are read and written on the message thread: its socket is
    one of the message loop's descriptors, and a timer runs only while the connection has a
    deadline pending (a call that waits for its answer). Nothing wakes the program while the bus
    is quiet. Message thread.
*/
class MessageThreadBus : private juce::Timer, private juce::AsyncUpdater
{
public:
    /** Connects to the user's session bus, or to the bus at `address` when it is not empty.
        Without a bus the connection stays closed. */
    explicit MessageThreadBus (const std::string& address);
    ~MessageThreadBus() override;

    /** Whether the connection is up. */
    bool isOpen() const { return m_bus != nullptr; }

    /** The connection, for queuing calls, answers and signals (null when closed). */
    sd_bus* get() const { return m_bus; }

    /** Messages were queued outside a callback of the connection: they go out from the loop's
        next turn. */
    void sendSoon() { triggerAsyncUpdate(); }

    /** Told once when the bus ends the connection (the session's bus went away). */
    std::function<void()> onClosed;

private:
    void timerCallback() override { serve(); }
    void handleAsyncUpdate() override { serve(); }

    /** Handles what came and sends what waits, then watches for what the connection needs next. */
    void serve();
    void watchDescriptor (short events);
    void close();

    sd_bus* m_bus = nullptr;
    int m_fd = -1;
    short m_watched = 0;
    // The loop may still call the descriptor's callback in the turn in which the bus was
    // closed or this was destroyed (from another descriptor's callback): it asks this first.
    std::shared_ptr<bool> m_open = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (MessageThreadBus)
};
} // namespace Linkora::Platform
