#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    How long work that failed waits before it is done again on its own: 30 seconds after the
    first failure, twice as long after each further one, never more than 15 minutes. A
    service that answers nonsense, or a routine that throws, would otherwise be asked again
    on the next tick, ten times a second. What the user asks for, and a device plugged in
    again, are not held back (endWait, or a fresh back-off); work that succeeds starts the
    count anew. Times are the millisecond counter's (its wrap-around taken into account).
*/
class RetryBackoff
{
public:
    static constexpr juce::uint32 firstDelayMs = 30 * 1000;
    static constexpr juce::uint32 longestDelayMs = 15 * 60 * 1000;

    /** A failure at `now`: the wait starts, longer than the last one. */
    void noteFailure (juce::uint32 now) noexcept;
    /** A pass ended well: the next failure waits the first delay again. */
    void noteSuccess() noexcept;
    /** The user asked: the wait ends now; the next failure still waits longer. */
    void endWait() noexcept { m_waiting = false; }

    /** Whether work of the controller's own must still wait at `now`. */
    bool isWaiting (juce::uint32 now) const noexcept;
    /** The length of the current (or last) wait; 0 before any failure. */
    juce::uint32 getDelayMs() const noexcept { return m_delayMs; }

private:
    juce::uint32 m_delayMs = 0;
    juce::uint32 m_failedAt = 0;
    bool m_waiting = false;
};
} // namespace Linkora
