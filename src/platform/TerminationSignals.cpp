#include "TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Linkora::Platform
{
namespace
{
std::atomic<bool> requested { false };
int eventFd = -1;

extern "C" void onTerminationSignal (int)
{
    const int savedErrno = errno;  // a handler must not change what the interrupted code sees
    requested.store (true);
    if (eventFd >= 0)
    {
        // Async-signal-safe; the counter only grows, so the descriptor stays readable.
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (eventFd, &one, sizeof (one));
    }
    errno = savedErrno;
}
} // namespace

void installTerminationHandler()
{
    if (eventFd < 0)
        eventFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction (signal, &action, nullptr);
}

bool isTerminationRequested()
{
    return requested.load();
}

int getTerminationEventFd()
{
    return eventFd;
}
} // namespace Linkora::Platform
