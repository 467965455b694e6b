#include "TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace Linkora::Platform
{
namespace
{
std::atomic<bool> requested { false };

extern "C" void onTerminationSignal (int)
{
    requested.store (true);
}
} // namespace

void installTerminationHandler()
{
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
} // namespace Linkora::Platform
