/*
 * Decides at each poll whether a web routine waits, reads its answer or gives up, using a
 * mutex-guarded device-count callback.
 */
#include "WebPolling.h"

#include "HttpThread.h"

#include <mutex>

namespace Linkora
{
namespace
{
std::mutex providerMutex;
std::function<int()> deviceCountProvider;
} // namespace

void setDeviceCountProvider (std::function<int()> provider)
{
    std::lock_guard<std::mutex> guard (providerMutex);
    deviceCountProvider = std::move (provider);
}

int getAttachedDeviceCount()
{
    std::function<int()> provider;
    {
        // Only the copy is made under the lock, so a provider may itself call
        // setDeviceCountProvider without deadlock.
        std::lock_guard<std::mutex> guard (providerMutex);
        provider = deviceCountProvider;
    }
    return provider ? provider() : -1;
}

void resetWebSession()
{
    HttpThread::getInstance()->resetCookie();
}

PollResult pollRequest (HttpRequestHandle& request)
{
    if (! request)
        return PollResult::Abandoned;
    // Tested before the device count, so a finished answer still counts after the last device has
    // gone.
    if (request->isDone())
        return PollResult::Done;
    // An unknown count (-1) is not 0 and keeps waiting.
    if (getAttachedDeviceCount() == 0)
    {
        request.reset();
        return PollResult::Abandoned;
    }
    return PollResult::Waiting;
}

void releaseRequest (HttpRequestHandle& request)
{
    request.reset();
}
} // namespace Linkora
