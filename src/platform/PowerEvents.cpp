/*
 * Turns a D-Bus signal into listener calls on the thread that sits in run(). After open() has
 * subscribed, sd_bus_process calls handleSignal, which reads the flag and passes it through
 * deliver() to the listener that run() holds. stop() touches just the atomic flag and the eventfd,
 * so it can end the wait from another thread.
 */
#include "PowerEvents.h"
#include "BusOpening.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Linkora::Platform
{
struct PowerEventsDispatch
{
    static int handleSignal (sd_bus_message* message, void* userData, sd_bus_error*)
    {
        // sd-bus writes a D-Bus boolean as a whole int; a C++ bool here would be overrun.
        int goingToSleep = 0;
        if (::sd_bus_message_read (message, "b", &goingToSleep) >= 0)
            static_cast<PowerEvents*> (userData)->deliver (goingToSleep != 0);
        return 0;
    }
};

PowerEvents::PowerEvents() : m_wakeFd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

PowerEvents::~PowerEvents()
{
    if (m_slot != nullptr)
        ::sd_bus_slot_unref (m_slot);
    if (m_bus != nullptr)
        ::sd_bus_flush_close_unref (m_bus);
    if (m_wakeFd >= 0)
        ::close (m_wakeFd);
}

int PowerEvents::open (const std::string& busAddress)
{
    if (m_wakeFd < 0)
        return errno != 0 ? errno : EMFILE;

    int result = openBus (&m_bus, busAddress, DefaultBus::system);
    // Subscribing waits for the bus's answer, so a bus that is there but refuses us fails here.
    if (result >= 0)
        result = ::sd_bus_match_signal (m_bus, &m_slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                                        "org.freedesktop.login1.Manager", "PrepareForSleep", &PowerEventsDispatch::handleSignal,
                                        this);
    if (result >= 0)
        return 0;

    // A null m_bus makes run() return at once after a failed open.
    if (m_bus != nullptr)
        m_bus = ::sd_bus_flush_close_unref (m_bus);
    return -result;
}

void PowerEvents::deliver (bool goingToSleep)
{
    if (m_listener != nullptr && *m_listener)
        (*m_listener) (goingToSleep);
}

void PowerEvents::run (const SleepListener& listener)
{
    if (m_bus == nullptr)
        return;
    m_listener = &listener;
    while (! m_stopRequested.load())
    {
        const int processed = ::sd_bus_process (m_bus, nullptr);
        if (processed < 0)
            break; // the connection is gone: no more notices can come
        // One call handles at most one message, and those already read from the socket would not
        // wake poll(), so process until nothing is left.
        if (processed > 0)
            continue;

        int timeoutMs = -1;
        uint64_t until = 0;
        if (::sd_bus_get_timeout (m_bus, &until) > 0 && until != UINT64_MAX)
        {
            timespec now {};
            ::clock_gettime (CLOCK_MONOTONIC, &now);
            const uint64_t nowUs = (uint64_t) now.tv_sec * 1000000u + (uint64_t) now.tv_nsec / 1000u;
            // Rounded up so that poll() does not wake before the deadline: 1500 microseconds left
            // give 2 ms.
            timeoutMs = until <= nowUs ? 0 : (int) std::min<uint64_t> ((until - nowUs + 999) / 1000, 60000);
        }
        pollfd fds[2] = { { ::sd_bus_get_fd (m_bus), (short) ::sd_bus_get_events (m_bus), 0 },
                          { m_wakeFd, POLLIN, 0 } };
        if (::poll (fds, 2, timeoutMs) < 0 && errno != EINTR)
            break;
    }
    m_listener = nullptr;
}

void PowerEvents::stop()
{
    // The flag is set before the write, so that run() finds it once woken. Nothing drains the
    // eventfd, so a stop just before poll() still ends the wait.
    m_stopRequested.store (true);
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        [[maybe_unused]] auto written = ::write (m_wakeFd, &one, sizeof (one));
}
} // namespace Linkora::Platform
