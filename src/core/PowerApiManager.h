#pragma once

#include "PMException.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Linkora
{
namespace Platform
{
class PowerEvents;
}

/**
    Makes the program quit when the system goes to sleep: a watcher thread receives the
    system's sleep notices and, while running, the first one asks the application to quit
    on the message thread. Started once by start-up; shutdown clears the running flag.
*/
class PowerApiManager
{
public:
    /** The one watcher of the process, created on first use. Message thread. */
    static PowerApiManager* getInstance();

    /** Stops the watcher thread and deletes the watcher. Message thread. */
    static void deleteInstance();

    /** Subscribes to the system bus's sleep notices, starts the watcher thread and sets the
        running flag. Throws PMException (with the errno value) when there is no bus to
        watch; the watcher then stays off. A second call only sets the flag again.
        Message thread. */
    void start();

    /** The same on the bus at busAddress (a D-Bus address; empty means the system bus). */
    void start (const juce::String& busAddress);

    /** While running, a sleep notice asks the application to quit (once). Any thread. */
    void setRunning (bool running) { m_running.store (running); }

    /** Whether a sleep notice would quit now. Any thread. */
    bool isRunning() const { return m_running.load(); }

    /** Replaces what a sleep notice does when it quits (by default: quit the JUCE
        application on the message thread). Call before start(). */
    void setQuitAction (std::function<void()> action);

private:
    PowerApiManager();
    ~PowerApiManager();

    void handleSleepNotice (bool goingToSleep);

    std::atomic<bool> m_running { false };
    std::function<void()> m_quitAction;
    std::unique_ptr<Platform::PowerEvents> m_events;
    std::thread m_thread;

    friend std::default_delete<PowerApiManager>;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerApiManager)
};
} // namespace Linkora
