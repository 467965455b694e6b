/*
 * Feeds a message into an OpenSSL digest context and keeps track of whether it is open, computed
 * or corrupted. Bytes go straight into the context; result() closes it and caches the digest in
 * m_digest. Any failure sets a flag that sticks until reset().
 */
#include "Sha1.h"

#include <algorithm>
#include <limits>
#include <new>
#include <openssl/evp.h>

namespace Linkora
{
void Sha1::ContextDeleter::operator() (evp_md_ctx_st* context) const { EVP_MD_CTX_free (context); }

Sha1::Sha1() : m_context (EVP_MD_CTX_new())
{
    if (m_context == nullptr)
        throw std::bad_alloc();
    reset();
}

Sha1::~Sha1() = default;

void Sha1::reset()
{
    m_lengthInBits = 0;
    m_computed = false;
    m_corrupted = EVP_DigestInit_ex (m_context.get(), EVP_sha1(), nullptr) != 1;
    std::fill (std::begin (m_digest), std::end (m_digest), std::uint8_t { 0 });
}

void Sha1::input (const void* bytes, std::size_t count)
{
    if (count == 0)
        return;
    if (m_computed || m_corrupted)
    {
        m_corrupted = true;
        return;
    }
    // SHA-1 carries the message length in 64 bits; a longer message has no digest.
    constexpr std::uint64_t maxBits = std::numeric_limits<std::uint64_t>::max();
    // Dividing the remaining room avoids the overflow that count * 8 could cause; from a length of
    // 0, at most 2^61 - 1 bytes fit.
    if (count > (maxBits - m_lengthInBits) / 8)
    {
        m_corrupted = true;
        return;
    }
    if (EVP_DigestUpdate (m_context.get(), bytes, count) != 1)
    {
        m_corrupted = true;
        return;
    }
    m_lengthInBits += (std::uint64_t) count * 8;
}

bool Sha1::result (std::vector<std::uint8_t>& out)
{
    if (m_corrupted)
        return false;
    if (! m_computed)
    {
        unsigned int written = 0;
        // Finalising closes the context, so it runs once per message; later calls copy the cached
        // m_digest instead.
        if (EVP_DigestFinal_ex (m_context.get(), m_digest, &written) != 1 || written != digestSize)
        {
            m_corrupted = true;
            return false;
        }
        m_computed = true;
        m_lengthInBits = 0;
    }
    out.assign (std::begin (m_digest), std::end (m_digest));
    return true;
}
} // namespace Linkora
