#include "MessageThreadBus.h"
#include "BusOpening.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <time.h>

namespace Linkora::Platform
{
MessageThreadBus::MessageThreadBus (const std::string& address)
{
    if (openBus (&m_bus, address, DefaultBus::session) < 0)
        return;
    m_fd = ::sd_bus_get_fd (m_bus);
    // The greeting to the bus is queued already.
    triggerAsyncUpdate();
}

MessageThreadBus::~MessageThreadBus()
{
    *m_open = false;
    cancelPendingUpdate();
    stopTimer();
    if (m_watched != 0)
        juce::LinuxEventLoop::unregisterFdCallback (m_fd);
    if (m_bus != nullptr)
        ::sd_bus_flush_close_unref (m_bus);
}

void MessageThreadBus::serve()
{
    if (m_bus == nullptr)
        return;
    // Everything that waits now; the callbacks run from here, on this thread.
    int processed = 0;
    while ((processed = ::sd_bus_process (m_bus, nullptr)) > 0)
    {
    }
    if (processed < 0)
    {
        close();
        return;
    }
    const int events = ::sd_bus_get_events (m_bus);
    if (events < 0)
    {
        close();
        return;
    }
    watchDescriptor ((short) events);

    uint64_t until = 0;
    if (::sd_bus_get_timeout (m_bus, &until) <= 0 || until == UINT64_MAX)
    {
        stopTimer();
        return;
    }
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    const uint64_t nowUs = (uint64_t) now.tv_sec * 1000000u + (uint64_t) now.tv_nsec / 1000u;
    const uint64_t waitMs = until <= nowUs ? 1 : (until - nowUs + 999) / 1000;
    startTimer ((int) std::min<uint64_t> (waitMs, 60000));
}

void MessageThreadBus::watchDescriptor (short events)
{
    if (events == m_watched)
        return;
    // The loop takes one mask per descriptor: a new mask is a new registration.
    if (m_watched != 0)
        juce::LinuxEventLoop::unregisterFdCallback (m_fd);
    m_watched = events;
    if (m_watched != 0)
        juce::LinuxEventLoop::registerFdCallback (m_fd, [this, open = m_open] (int) {
            if (*open)
                serve();
        }, m_watched);
}

void MessageThreadBus::close()
{
    // A closed socket would stay readable for ever.
    stopTimer();
    watchDescriptor (0);
    m_bus = ::sd_bus_flush_close_unref (m_bus);
    m_fd = -1;
    if (onClosed)
        onClosed();
}
} // namespace Linkora::Platform
