/*
 * Keeps one eventfd registered with JUCE's event loop: a write makes it readable, so the loop's
 * poll() returns, and the callback then reads it empty again.
 */
#include "MessageLoopWake.h"

#include <juce_events/juce_events.h>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Linkora::Platform
{
namespace
{
int wakeFd = -1;

void drain (int fd)
{
    // The read sets the counter back to zero; left unread, the descriptor would stay readable and
    // the loop would spin.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read (fd, &count, sizeof (count));
}
} // namespace

void wakeMessageLoop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (wakeFd < 0)
    {
        wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0)
            return;
        juce::LinuxEventLoop::registerFdCallback (wakeFd, drain);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
}

void releaseMessageLoopWake()
{
    if (wakeFd < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (wakeFd);
    ::close (wakeFd);
    wakeFd = -1;
}
} // namespace Linkora::Platform
