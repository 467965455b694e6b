#include "PictureDownloadStream.h"

namespace Linkora
{
bool PictureDownloadStream::write (const void* data, size_t byteCount)
{
    if (byteCount > m_limit - juce::jmin (m_limit, getDataSize()))
    {
        m_refused = true;
        return false;
    }
    return juce::MemoryOutputStream::write (data, byteCount);
}
} // namespace Linkora
