/*
 * Sends one web request and waits, over repeated run() calls on the message thread, until it is
 * answered or a time limit passes, then reports whether any HTTP status came back.
 */
#include "WebPing.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "web/WebServices.h"

#include <juce_events/juce_events.h>

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraController";

WebPing::WebPing() { setClock (nullptr); }

WebPing::~WebPing() = default;

void WebPing::setClock (std::function<juce::uint32()> milliseconds)
{
    if (milliseconds != nullptr)
        m_clock = std::move (milliseconds);
    else
        m_clock = [] { return juce::Time::getMillisecondCounter(); };
}

void WebPing::reset()
{
    m_request.reset();
    // State 0 makes the next run() start over with a new request.
    m_state = 0;
}

bool WebPing::hasEnded()
{
    // Kept in a member so that the timeout log line shows the very value that ended the wait.
    m_elapsed = now() - m_started;
    return m_request->isDone() || m_elapsed > timeLimitMs;
}

int WebPing::run (bool& succeeded)
{
    JUCE_ASSERT_MESSAGE_THREAD
    LK_ROUTINE_BEGIN (m_state);
    m_request = HttpServers().createRequestForPath();
    LK_LOG (LogInfo, "Starting web ping...\n");
    m_request->send();
    m_started = now();
    LK_ROUTINE_WAIT_UNTIL (m_state, waitForAnswer, hasEnded());
    {
        // A request still running has no answer yet, whatever its fields hold meanwhile.
        const bool answered = m_request->isDone();
        if (! answered)
            LK_LOG (LogInfo, "Web ping timed out after %ums\n", m_elapsed);
        const long responseCode = answered ? (long) m_request->getStatus() : 0L;
        LK_LOG (LogInfo, "Web ping: request response code = %ld\n", responseCode);
        // Any status counts, so a 404 or 500 still succeeds, while a timeout gives 0 and fails;
        // `succeeded` is untouched until this step.
        succeeded = responseCode > 0;
    }
    m_request.reset();  // handed back to the worker, which cancels it when it still runs
    LK_ROUTINE_END (m_state);
}
} // namespace Linkora
