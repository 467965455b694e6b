#pragma once

// The SHA-1 digest of a byte sequence, used to check downloaded firmware images and GPS
// patches against the 20 bytes the configuration document gives for them. The digest
// itself is OpenSSL's; this class keeps the reset / input / result contract that the
// download code relies on, including its misuse rules.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct evp_md_ctx_st;

namespace Linkora
{
class Sha1
{
public:
    static constexpr std::size_t digestSize = 20;

    /** Starts ready for input, as after reset(). Throws std::bad_alloc when OpenSSL
        cannot give a digest context. */
    Sha1();
    ~Sha1();

    /** Starts a new message: clears the length, the finished digest and the corrupted flag. */
    void reset();

    /** Adds `count` bytes. A count of 0 does nothing. After result(), or once corrupted,
        the object becomes (or stays) corrupted and nothing is added; so does a message
        whose length in bits would pass 2^64. */
    void input (const void* bytes, std::size_t count);

    /** Writes the 20-byte digest into `out` (resized) and answers true; false, with `out`
        untouched, when corrupted. The first call finishes the message; later calls give the
        same digest again. */
    bool result (std::vector<std::uint8_t>& out);

    bool isCorrupted() const { return m_corrupted; }

private:
    struct ContextDeleter
    {
        void operator() (evp_md_ctx_st* context) const;
    };

    std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
    std::uint64_t m_lengthInBits = 0;
    std::uint8_t m_digest[digestSize] {};
    bool m_computed = false;
    bool m_corrupted = false;

    Sha1 (const Sha1&) = delete;
    Sha1& operator= (const Sha1&) = delete;
};
} // namespace Linkora
