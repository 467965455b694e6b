#include "platform/BesideWork.h"
#include "platform/ThreadStarts.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace Linkora;

TEST (BesideWorkTest, WithoutAThreadTheWorkRunsOnTheCallerWhenItsResultIsAskedFor)
{
    Platform::failThreadStarts ("beside", 1);
    std::atomic<int> runs { 0 };
    Platform::BesideWork<std::thread::id> work ("beside", [&runs] {
        ++runs;
        return std::this_thread::get_id();
    });
    EXPECT_FALSE (work.hasOwnThread());
    EXPECT_EQ (runs.load(), 0) << "ran before its result was asked for";
    EXPECT_EQ (work.get(), std::this_thread::get_id());
    EXPECT_EQ (runs.load(), 1);
}

TEST (BesideWorkTest, OnAThreadOfItsOwnItsResultAndWhatItThrowsReachTheCaller)
{
    Platform::BesideWork<std::thread::id> work ("beside", [] { return std::this_thread::get_id(); });
    EXPECT_TRUE (work.hasOwnThread());
    EXPECT_NE (work.get(), std::this_thread::get_id());

    Platform::BesideWork<void> failing ("beside", [] { throw std::runtime_error ("no display"); });
    EXPECT_THROW (failing.get(), std::runtime_error);
}

TEST (BesideWorkTest, WorkWhoseResultIsNeverAskedForIsWaitedForWhenItGoes)
{
    // A caller that returns early (the start-up stopped by a configuration error) must not
    // leave its work running into the shutdown: the body is slow so that it would still run.
    std::atomic<bool> finished { false };
    {
        Platform::BesideWork<void> work ("beside", [&finished] {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            finished = true;
        });
        ASSERT_TRUE (work.hasOwnThread());
    }
    EXPECT_TRUE (finished.load());
}
