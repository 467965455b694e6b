#pragma once

// The web managers' blocking calls are for threads other than the message thread (which
// drives the routine forms on its timer): the tests make them from a thread of their own.

#include <future>
#include <utility>

namespace Linkora::Test
{
/** Runs `call` on a new thread and answers its result, or passes on what it threw. */
template <typename Call>
auto offMessageThread (Call&& call)
{
    return std::async (std::launch::async, std::forward<Call> (call)).get();
}
} // namespace Linkora::Test
