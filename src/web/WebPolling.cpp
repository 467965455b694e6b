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
        std::lock_guard<std::mutex> guard (providerMutex);
        provider = deviceCountProvider;
    }
    return provider ? provider() : -1;
}

void resetWebSession()
{
    HttpThread::getInstance()->resetCookie();
}

PollResult pollRequest (HttpRequest*& request)
{
    if (request == nullptr)
        return PollResult::Abandoned;
    if (request->isDone())
        return PollResult::Done;
    if (getAttachedDeviceCount() == 0)
    {
        HttpThread::cancelRequest (request);
        request = nullptr;
        return PollResult::Abandoned;
    }
    return PollResult::Waiting;
}

void releaseRequest (HttpRequest*& request)
{
    HttpThread::cancelRequest (request);
    request = nullptr;
}
} // namespace Linkora
