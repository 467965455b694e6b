#pragma once

// An object that a test owns (on its stack, say) and lends to a plug-in or a device by
// reference count: a progress listener, a value, anything with retain and release. The
// other side may make its last call from a thread of its own after the test has seen what
// it waited for, so the test must not leave before every lent reference came back.
//
// Standard C++ and gtest alone, so that the tests of the simulated plug-ins, which link no
// program code, share it.

#include "DeadlineScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace Linkora::Test
{
/** `Object` with a counted retain and release that never delete: the test's own reference
    is the first, every retain lends one more out. Before anything of `Object` is destroyed,
    the destructor checks that every lent reference came back; when one is still held, it
    fails the running test naming this object, and waits for it (bounded, so that the other
    side never calls into an object that is gone). Declare it as the object itself:

        Lent<Listener> upgrade ("upgrade listener");
        ...hand &upgrade over (retained), wait for what the test looks at...
        EXPECT_TRUE (upgrade.waitUntilReturned());

    `Object` declares retain and release virtual (left pure, it can only be made this way). */
template <class Object>
class Lent final : public Object
{
public:
    template <class... Args>
    explicit Lent (std::string what, Args&&... args) : Object (std::forward<Args> (args)...), m_name (std::move (what))
    {
    }

    ~Lent() override
    {
        const int lent = lentOut();
        if (lent > 0)
        {
            ADD_FAILURE() << m_name << " went out of scope while " << lent << " of the references lent to the other side "
                          << (lent == 1 ? "was" : "were") << " still held: the test must wait until they are returned "
                          << "(waitUntilReturned) before it ends";
            // The other side may still call: wait for it rather than let it call into freed memory.
            if (! waitUntilReturned (returnBoundMs))
            {
                std::fprintf (stderr, "%s: %d lent reference(s) still held after %.0f ms; ending the process rather than "
                              "leave the other side a pointer to a destroyed object\n",
                              m_name.c_str(), lentOut(), returnBoundMs * deadlineScale());
                std::fflush (stderr);
                std::abort();
            }
        }
        else if (lent < 0)
        {
            ADD_FAILURE() << m_name << " was released " << -lent << " more time(s) than it was retained";
        }
    }

    Lent (const Lent&) = delete;
    Lent& operator= (const Lent&) = delete;

    int retain() override { return ++m_count; }

    // The count is the last thing touched: once it is back to the test's own reference, the
    // object may be gone.
    int release() override { return --m_count; }

    /** The test's own reference plus those lent out. */
    int references() const { return m_count.load(); }

    /** The references lent out and not yet returned. */
    int lentOut() const { return m_count.load() - 1; }

    /** Waits until every lent reference came back, at most `ms` (stretched like every
        deadline of the tests), and answers whether they did. */
    bool waitUntilReturned (int ms = 5000) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli> (ms * deadlineScale());
        while (lentOut() > 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return true;
    }

    const std::string& name() const { return m_name; }

private:
    static constexpr int returnBoundMs = 10000;

    const std::string m_name;
    std::atomic<int> m_count { 1 };
};
} // namespace Linkora::Test
