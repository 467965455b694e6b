// The wait after a failure: it grows, stops growing at its cap, ends when asked, and is
// measured across the millisecond counter's wrap-around.

#include "core/RetryBackoff.h"

#include <gtest/gtest.h>

using namespace Linkora;

namespace
{
TEST (RetryBackoff, EachFailureWaitsTwiceAsLongUpToFifteenMinutes)
{
    RetryBackoff backoff;
    EXPECT_FALSE (backoff.isWaiting (0));
    const juce::uint32 expectedSeconds[] = { 30, 60, 120, 240, 480, 900, 900 };
    // Near the counter's end, so that some waits end after it wrapped.
    juce::uint32 now = 0xFFFFFFFFu - 100000u;
    for (const auto seconds : expectedSeconds)
    {
        SCOPED_TRACE (seconds);
        backoff.noteFailure (now);
        EXPECT_EQ (backoff.getDelayMs(), seconds * 1000);
        EXPECT_TRUE (backoff.isWaiting (now));
        EXPECT_TRUE (backoff.isWaiting (now + seconds * 1000 - 1));
        EXPECT_FALSE (backoff.isWaiting (now + seconds * 1000));
        now += seconds * 1000;
    }
}

TEST (RetryBackoff, SuccessStartsTheCountAnewAndAnEndedWaitStillGrows)
{
    RetryBackoff backoff;
    backoff.noteFailure (1000);
    backoff.noteFailure (2000);
    backoff.endWait();
    EXPECT_FALSE (backoff.isWaiting (2001)) << "the user asked";
    backoff.noteFailure (3000);
    EXPECT_EQ (backoff.getDelayMs(), 120000u);
    backoff.noteSuccess();
    EXPECT_FALSE (backoff.isWaiting (3001));
    backoff.noteFailure (4000);
    EXPECT_EQ (backoff.getDelayMs(), 30000u);
}
} // namespace
