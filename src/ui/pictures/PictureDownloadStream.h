#pragma once

#include "OutsidePicture.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
/**
    Where one downloaded picture's body goes: memory, up to a limit. Past it the stream
    refuses the bytes, which ends the transfer as failed, so a server cannot make us hold
    more than a picture may have. Written by the HTTP worker, read once the request is done.
*/
class PictureDownloadStream : public juce::MemoryOutputStream
{
public:
    explicit PictureDownloadStream (size_t limit = OutsidePicture::maxBytes) : m_limit (limit) {}

    bool write (const void* data, size_t byteCount) override;

    /** Whether bytes past the limit came (and the transfer was ended for it). */
    bool wasRefused() const noexcept { return m_refused; }
    size_t getLimit() const noexcept { return m_limit; }

private:
    const size_t m_limit;
    bool m_refused = false;
};
} // namespace Linkora
