/*
 * Hashes a whole body in check and keeps the digest for a later comparison in matches.
 */
#include "BodyCheck.h"

#include "core/Sha1.h"

#include <cstring>

namespace Linkora
{
juce::String BodySha1::check (const juce::MemoryBlock& body)
{
    Sha1 sha1;
    sha1.input (body.getData(), body.getSize());
    std::vector<std::uint8_t> digest;
    if (sha1.result (digest))
        m_digest = std::move (digest);
    return {};
}

bool BodySha1::matches (const juce::MemoryBlock& expected) const noexcept
{
    // The size tests come first: they reject an absent digest and keep memcmp within both blocks.
    return m_digest.size() == Sha1::digestSize && expected.getSize() == m_digest.size()
           && std::memcmp (expected.getData(), m_digest.data(), m_digest.size()) == 0;
}
} // namespace Linkora
