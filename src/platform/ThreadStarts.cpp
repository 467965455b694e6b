#include "ThreadStarts.h"

#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace Linkora::Platform
{
namespace
{
std::mutex refusalsLock;
// Starts still to fail, by thread name. Empty but in tests.
std::map<juce::String, int>& refusals()
{
    static std::map<juce::String, int> pending;
    return pending;
}
} // namespace

bool isThreadStartRefused (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (refusalsLock);
    auto& pending = refusals();
    const auto found = pending.find (name);
    if (found == pending.end())
        return false;
    if (--found->second <= 0)
        pending.erase (found);
    return true;
}

void failThreadStarts (const juce::String& name, int count)
{
    const std::lock_guard<std::mutex> lock (refusalsLock);
    if (count > 0)
        refusals()[name] = count;
    else
        refusals().erase (name);
}

bool startThread (juce::Thread& thread)
{
    if (isThreadStartRefused (thread.getThreadName()))
        return false;
    return thread.startThread();
}

bool startDetachedThread (const char* name, std::function<void()> body)
{
    auto thread = startJoinableThread (name, std::move (body));
    if (! thread.joinable())
        return false;
    thread.detach();
    return true;
}

std::thread startJoinableThread (const char* name, std::function<void()> body)
{
    if (isThreadStartRefused (name))
        return {};
    try
    {
        return std::thread (std::move (body));
    }
    catch (const std::system_error&)   // EAGAIN: no thread to be had
    {
        return {};
    }
    catch (const std::bad_alloc&)   // not even the memory to hand the body over
    {
        return {};
    }
}
} // namespace Linkora::Platform
