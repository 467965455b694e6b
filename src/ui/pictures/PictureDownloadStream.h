#pragma once

#include "OutsidePicture.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace Linkora
{
/**
    Where one downloaded picture's body goes: memory, up to a limit, and, for a picture of a
    set, up to what is left of the set's shared allowance. Past either the stream refuses the
    bytes, which ends the transfer as failed, so a server cannot make us hold more than a
    picture, or a whole set of them, may have. Written by the HTTP worker, read once the
    request is done.
*/
class PictureDownloadStream : public juce::MemoryOutputStream
{
public:
    /** The bytes that the bodies of one set of pictures may have together; shared by the
        set's streams, which may be written on any thread. */
    class SetAllowance
    {
    public:
        explicit SetAllowance (size_t limit) : m_limit (limit) {}
        size_t getLimit() const noexcept { return m_limit; }
        /** Takes `bytes` from what is left; false (and nothing taken) when too few are left. */
        bool take (size_t bytes) noexcept;

    private:
        const size_t m_limit;
        std::atomic<size_t> m_used { 0 };
    };

    explicit PictureDownloadStream (size_t limit = OutsidePicture::maxBytes, SetAllowance* set = nullptr)
        : m_limit (limit), m_set (set)
    {
    }

    bool write (const void* data, size_t byteCount) override;

    /** Whether bytes past the limit came (and the transfer was ended for it). */
    bool wasRefused() const noexcept { return m_refused; }
    /** Whether it was the set's allowance that they passed. */
    bool passedTheSetAllowance() const noexcept { return m_passedSet; }
    size_t getLimit() const noexcept { return m_limit; }

private:
    const size_t m_limit;
    SetAllowance* const m_set;
    bool m_refused = false;
    bool m_passedSet = false;
};
} // namespace Linkora
