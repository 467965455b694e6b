#pragma once

#include "web/TorvaneWebRecords.h"

#include <juce_core/juce_core.h>
#include <functional>

namespace Linkora
{
class TorvaneAccessTokens;

/**
    One web call of a wristband routine, made once more after the access token was renewed
    when the service refused the token ("failure" with "invalid_token"). A second refusal
    is the caller's failure, not a reason for another refresh. Message thread; 4 while it
    runs, 0 when done. One call at a time per object.
*/
class WristbandWebCall
{
public:
    explicit WristbandWebCall (TorvaneAccessTokens& tokens) : m_tokens (tokens) {}

    /** Runs `call`; on a refused token refreshes (recovering by the DIN when
        `allowRecover`), logs `retryLine` (a whole line), clears the answer and runs `call`
        again. `whileFirstCallRuns`, when given, is called on each tick the first call waits. */
    int run (const std::function<int()>& call, const std::function<void()>& clearAnswer, const WebCallOutcome& outcome,
             const bool& ok, const char* retryLine, bool allowRecover = true, const std::function<void()>& whileFirstCallRuns = {});
    /** The same with recovery by the DIN allowed, showing progress while the first call runs. */
    int run (const std::function<int()>& call, const std::function<void()>& clearAnswer, const WebCallOutcome& outcome,
             const bool& ok, const char* retryLine, const std::function<void()>& whileFirstCallRuns)
    {
        return run (call, clearAnswer, outcome, ok, retryLine, true, whileFirstCallRuns);
    }

    static bool isSuccess (bool ok, const WebCallOutcome& outcome) { return ok && outcome.result == "success"; }
    static bool isExpiredToken (bool ok, const WebCallOutcome& outcome)
    {
        return ok && outcome.result == "failure" && outcome.error == "invalid_token";
    }

    enum WaitPoint
    {
        waitFirstCall = 10,
        waitTokenRefresh = 20,
        waitRetry = 30
    };

private:
    TorvaneAccessTokens& m_tokens;
    int m_state = 0;
    bool m_refreshed = false;

    JUCE_DECLARE_NON_COPYABLE (WristbandWebCall)
};
} // namespace Linkora
