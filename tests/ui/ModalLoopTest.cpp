// The loop in which a box waits for its answer.

#include "BoxTestSupport.h"
#include "platform/DisplayConnection.h"
#include "ui/toolkit/ModalLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace Linkora::Test
{
namespace
{
/** The system call in which a thread of this process sleeps now: its number, or -1 while it
    runs or waits outside one. */
long sleepingCall (pid_t thread)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (thread) + "/syscall");
    std::string first;
    file >> first;
    if (first.empty() || first == "running" || first[0] == '-')
        return -1;
    return std::stol (first);
}

bool isTimedNap (long call) { return call == SYS_nanosleep || call == SYS_clock_nanosleep; }

class CountingTimer : public juce::Timer
{
public:
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

// A box may wait all day for its answer. Meanwhile its loop must sleep until something comes,
// as the application's own loop does: a loop that naps a millisecond and looks again (the
// toolkit's nested loop) wakes the message thread a thousand times a second. The thread is
// looked at while it sleeps, a number of times: it must never be found in a timed nap, and
// what comes meanwhile (a timer's ticks, a posted message) must still be delivered.
TEST (ModalLoop, AWaitingBoxSleepsUntilSomethingComesAndStillGetsWhatComes)
{
    // As the program connects: on this bare display the window manager's names are made first.
    Platform::openDisplayConnection();
    PlainBox box ("", "CANCEL", "OK", nullptr, false);
    box.setVisible (true);
    const auto messageThread = (pid_t) ::syscall (SYS_gettid);
    CountingTimer timer;
    timer.startTimer (25);
    constexpr int samplesAsleep = 60;
    std::atomic<int> naps { 0 }, asleep { 0 };
    std::atomic<bool> messageDelivered { false };
    std::thread watcher;
    juce::MessageManager::callAsync ([&] {
        // Inside the box's loop now: another thread looks at this one while it waits.
        watcher = std::thread ([&] {
            for (int look = 0; look < 100 * samplesAsleep && asleep < samplesAsleep; ++look)
            {
                const long call = sleepingCall (messageThread);
                if (call >= 0)
                    ++asleep;
                if (isTimedNap (call))
                    ++naps;
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
            }
            juce::MessageManager::callAsync ([&] {
                messageDelivered = true;
                box.exitModalState (7);
            });
        });
    });

    EXPECT_EQ (ModalLoop::run (box), 7);
    watcher.join();
    timer.stopTimer();
    EXPECT_EQ (asleep.load(), samplesAsleep) << "the message thread was hardly ever found asleep";
    EXPECT_EQ (naps.load(), 0) << "the box's loop napped and looked again " << naps.load() << " of " << asleep.load()
                               << " times the message thread was found asleep";
    EXPECT_TRUE (messageDelivered.load());
    EXPECT_GT (timer.ticks, 0) << "no timer ticked while the box waited";
    EXPECT_FALSE (box.isCurrentlyModal (false));
}
} // namespace
} // namespace Linkora::Test
