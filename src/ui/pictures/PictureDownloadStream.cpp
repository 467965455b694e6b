/*
 * Counts bytes against a picture's own limit and a shared set allowance before any of them reach
 * the memory stream.
 */
#include "PictureDownloadStream.h"

namespace Linkora
{
bool PictureDownloadStream::SetAllowance::take (size_t bytes) noexcept
{
    auto used = m_used.load();
    do
    {
        // Subtracting instead of adding used + bytes keeps a huge size from wrapping past the
        // check; with limit 100 and 90 used, 10 pass and 11 fail.
        if (bytes > m_limit - juce::jmin (m_limit, used))
            return false;
    } while (! m_used.compare_exchange_weak (used, used + bytes));
    return true;
}

bool PictureDownloadStream::write (const void* data, size_t byteCount)
{
    if (byteCount > m_limit - juce::jmin (m_limit, getDataSize()))
    {
        m_refused = true;
        return false;
    }
    // Asked second, so bytes over the picture's own limit take nothing from the set.
    if (m_set != nullptr && ! m_set->take (byteCount))
    {
        m_refused = m_passedSet = true;
        return false;
    }
    return juce::MemoryOutputStream::write (data, byteCount);
}
} // namespace Linkora
