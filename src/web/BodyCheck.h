#pragma once

// Linkora::BodyCheck: work on the whole body of a download that the HTTP worker does on its own
// thread before it marks the request done, so that a caller on the message thread only picks up
// the result. An archive is opened, checked and unpacked there, a firmware image's digest is
// computed there: neither may hold the window up, whatever size the body has within its limit.
//
// The request owns its check (HttpRequest::setBodyCheck): a request released while its check
// runs is destroyed by the worker afterwards, check and all, so a check holds no reference to
// the model that made it, only the values it was given and the results it makes.

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

namespace Linkora
{
class BodyCheck
{
public:
    virtual ~BodyCheck() = default;

    /** Worker thread (the sending thread for a "file:" URL), once, with the whole body of an
        answer that succeeded (any 2xx status), before the request is done. Answers "" when the
        body is taken, else why it is refused: the request then fails as a failed download
        does, and the worker's log line gives that reason. Its results are read after
        isDone(). An exception fails the request as well. */
    virtual juce::String check (const juce::MemoryBlock& body) = 0;
};

/** The SHA-1 digest of a body, computed by the worker; it refuses nothing, the caller compares. */
class BodySha1 : public BodyCheck
{
public:
    juce::String check (const juce::MemoryBlock& body) override;

    /** After isDone(): whether the body had the given 20-byte digest (anything else never
        matches; neither does a body that was never checked). */
    bool matches (const juce::MemoryBlock& expected) const noexcept;

private:
    std::vector<std::uint8_t> m_digest;
};
} // namespace Linkora
