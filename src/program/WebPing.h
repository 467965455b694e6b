#pragma once

#include "web/HttpRequestHandle.h"

#include <juce_core/juce_core.h>
#include <functional>

namespace Linkora
{
/**
    Asks the member web service whether it can be reached: a request for the default
    catalogue's base URL, waited for at most timeLimitMs. Any answer of the server counts,
    whatever its status; no answer, or none in time, is a failure.

    Resumable; message thread only.
*/
class WebPing
{
public:
    /** The longest wait for the answer. */
    static constexpr juce::uint32 timeLimitMs = 4000;

    /** Wait point while the request runs. */
    enum WaitPoint
    {
        waitForAnswer = 1278
    };

    WebPing();
    ~WebPing();

    /** One pass: 2 while the request runs, 0 when done; `succeeded` is set when done. */
    int run (bool& succeeded);

    /** Drops a running request and starts afresh on the next pass. */
    void reset();

    /** The wait point where the ping stands (0 idle). */
    int getState() const noexcept { return m_state; }

    /** Replaces where the time is read: a monotonic millisecond counter (tests). */
    void setClock (std::function<juce::uint32()> milliseconds);

private:
    juce::uint32 now() const { return m_clock(); }
    /** The answer came, or the time is up (the time taken so far goes to m_elapsed). */
    bool hasEnded();

    int m_state = 0;
    HttpRequestHandle m_request;
    juce::uint32 m_started = 0, m_elapsed = 0;
    std::function<juce::uint32()> m_clock;

    JUCE_DECLARE_NON_COPYABLE (WebPing)
};
} // namespace Linkora
