#pragma once

#include <atomic>
#include <functional>
#include <string>

struct sd_bus;
struct sd_bus_slot;

namespace Linkora::Platform
{
/**
    The system's sleep notices: the login manager's "PrepareForSleep" signal on the
    D-Bus system bus (or on a bus at a given address). open() connects and subscribes on
    the calling thread; run() then delivers the notices on the thread that runs it until
    stop() is called from any thread.
*/
class PowerEvents
{
public:
    /** Told true when the system is about to sleep, false when it has woken. */
    using SleepListener = std::function<void (bool goingToSleep)>;

    PowerEvents();
    ~PowerEvents();

    /** Connects to the bus (the system bus when the address is empty) and subscribes to the
        sleep signal. Returns 0, or a positive errno value when it could not. Call once. */
    int open (const std::string& busAddress);

    /** Waits for notices and hands each to the listener until stop(); returns at once when
        open() has not succeeded. */
    void run (const SleepListener& listener);

    /** Makes run() return soon. Any thread. */
    void stop();

private:
    friend struct PowerEventsDispatch;
    void deliver (bool goingToSleep);

    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_slot = nullptr;
    int m_wakeFd = -1;
    std::atomic<bool> m_stopRequested { false };
    const SleepListener* m_listener = nullptr;

    PowerEvents (const PowerEvents&) = delete;
    PowerEvents& operator= (const PowerEvents&) = delete;
};
} // namespace Linkora::Platform
