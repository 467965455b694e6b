#include "ThreadStarts.h"
#include "InjectedFaults.h"

#include <new>
#include <system_error>
#include <thread>

namespace Linkora::Platform
{
namespace
{
// The fault a refused start of a thread called `name` is armed as.
juce::String refusedStart (const juce::String& name)
{
    return "thread start: " + name;
}

bool isThreadStartRefused (const juce::String& name)
{
    // Outside tests nothing is armed: no name is made for the look.
    return InjectedFaults::anyArmed() && InjectedFaults::take (refusedStart (name));
}
} // namespace

void failThreadStarts (const juce::String& name, int count)
{
    InjectedFaults::arm (refusedStart (name), count);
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
    try
    {
        if (isThreadStartRefused (name))
            return {};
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
