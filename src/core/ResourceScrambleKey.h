#pragma once

#include <cstddef>
#include <cstdint>

namespace Linkora
{
/** The key that the embedded "_obtxt" texts are combined with, byte by byte. */
inline constexpr std::uint8_t resourceScrambleKey[16] = { 0xe4, 0x17, 0x2b, 0x9c, 0x05, 0xda, 0x6f, 0x38,
                                                          0xb1, 0xc2, 0x47, 0x9e, 0x0d, 0x63, 0x5f, 0xa8 };

/** Combines each byte with key byte (i mod 16); applying it twice gives the input back. */
inline void scrambleBytes (const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        out[i] = (std::uint8_t) (in[i] ^ resourceScrambleKey[i % 16]);
}
} // namespace Linkora
