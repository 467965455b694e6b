/*
 * Polls the caller's web call to its end and, if the answer names an expired token, renews the
 * token and polls the call once more. The second answer stands as it is, because no path leads
 * back to the refresh.
 */
#include "WristbandWebCall.h"

#include "TorvaneAccessTokens.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandWebCall";

int WristbandWebCall::run (const std::function<int()>& call, const std::function<void()>& clearAnswer,
                           const WebCallOutcome& outcome, const bool& ok, const char* retryLine, bool allowRecover,
                           const std::function<void()>& whileFirstCallRuns)
{
    LK_ROUTINE_BEGIN (m_state);
    m_state = waitFirstCall;
    LK_ROUTINE_ENTRY (waitFirstCall);
    // `ok` and `outcome` must be the very objects that `call` fills, as they are read only after
    // it returns 0.
    if (call() != 0)
    {
        if (whileFirstCallRuns)
            whileFirstCallRuns();
        return routineCalleeRunning;
    }
    if (! isExpiredToken (ok, outcome))
        LK_ROUTINE_EXIT (m_state);
    m_refreshed = false;
    LK_ROUTINE_CALL (m_state, waitTokenRefresh, m_tokens.refreshAccessTokenProtoThread (m_refreshed, allowRecover));
    if (! m_refreshed)
        LK_ROUTINE_EXIT (m_state);  // the answer still says "invalid_token": the call failed
    LK_LOG (3, "%s", retryLine);
    clearAnswer();
    LK_ROUTINE_CALL (m_state, waitRetry, call());
    LK_ROUTINE_END (m_state);
}
} // namespace Linkora
