#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/**
    A named pipe through which another process of this user asks the running program for
    something (a second start: come forward; a test walk: report the window's layout). The
    asker writes one byte into it and can tell whether anybody was there to read it.
*/
class RequestPipe
{
public:
    /** Makes the pipe (mode 0600, an old one replaced) and opens it for reading without
        waiting. getFd is -1 when that failed; getFailure then says why. */
    explicit RequestPipe (const juce::File& pipe);
    ~RequestPipe();

    /** Readable when a request came; -1 when the channel could not be opened. */
    int getFd() const { return m_fd; }
    const juce::String& getFailure() const { return m_failure; }
    /** Reads every pending request; true when there was at least one. */
    bool takeRequests();

    /** Asks the instance that reads `pipe`, without waiting. False, with
        the reason in `failure`, when no instance reads it. */
    static bool ask (const juce::File& pipe, juce::String& failure);

private:
    juce::File m_pipe;
    int m_fd = -1;
    juce::String m_failure;

    JUCE_DECLARE_NON_COPYABLE (RequestPipe)
};
} // namespace Linkora::Platform
