#pragma once

#include "ThreadStarts.h"

#include <future>
#include <memory>
#include <new>
#include <thread>

namespace Linkora::Platform
{
//==============================================================================
/**
    Work started beside its caller, whose result the caller asks for later: what std::async
    does, with the thread had through the one checked start (ThreadStarts.h), so that a start
    the system refuses, for want of a thread or of memory, never escapes as an exception.

    When no thread can be had the work is not lost: it runs on the caller's thread when its
    result is asked for. Like std::async's own, the object waits for its thread when it goes.
*/
template <typename Result>
class BesideWork final
{
public:
    /** Starts `body` on a thread called `name` (the name failThreadStarts knows it by). */
    template <typename Body>
    BesideWork (const char* name, Body body)
    {
        try
        {
            auto task = std::make_shared<std::packaged_task<Result()>> (body);
            auto result = task->get_future();
            m_thread = startJoinableThread (name, [task] { (*task)(); });
            if (m_thread.joinable())
                m_result = std::move (result);
        }
        catch (const std::bad_alloc&)   // not even the memory to hand the body over
        {
        }
        if (! m_result.valid())
            m_result = std::async (std::launch::deferred, std::move (body));
    }

    BesideWork (BesideWork&&) noexcept = default;
    BesideWork& operator= (BesideWork&&) = delete;

    ~BesideWork()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    /** Whether the work got a thread of its own (else it runs in get()). */
    bool hasOwnThread() const noexcept { return m_thread.joinable(); }

    /** The work's result (or what it threw), once it is done; on the caller's thread, the work
        itself when it got no thread. Once only. */
    Result get() { return m_result.get(); }

private:
    std::future<Result> m_result;
    std::thread m_thread;
};
} // namespace Linkora::Platform
