/*
 * Computes a doubling, capped wait from the times its caller passes in; it runs no timer.
 */
#include "RetryBackoff.h"

namespace Linkora
{
void RetryBackoff::noteFailure (juce::uint32 now) noexcept
{
    // After 30000 ms the waits run 60000, 120000, 240000, 480000, then 900000, because 960000
    // passes the cap.
    m_delayMs = m_delayMs == 0 ? firstDelayMs : juce::jmin (longestDelayMs, m_delayMs * 2);
    m_failedAt = now;
    m_waiting = true;
}

void RetryBackoff::noteSuccess() noexcept
{
    m_delayMs = 0;
    m_waiting = false;
}

bool RetryBackoff::isWaiting (juce::uint32 now) const noexcept
{
    // Unsigned difference: right across the counter's wrap-around.
    return m_waiting && now - m_failedAt < m_delayMs;
}
} // namespace Linkora
