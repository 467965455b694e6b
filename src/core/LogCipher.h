#pragma once

// The fixed choices behind the "ENC(...)" lines of the log, kept in one place so that a
// support tool can decrypt them:
//   - key derivation: PKCS#12 (RFC 7292, appendix B), 1000 iterations, SHA-256, with the
//     password's 16 bytes entering the derivation as they are (no two-byte conversion);
//   - id 1 gives the 32-byte AES-256 key, id 2 the 16-byte CBC initialisation vector;
//   - the block is salt (16 bytes) + cipher text, printed as base64 on one line.

#include <array>
#include <cstdint>

namespace Linkora::LogCipher
{
constexpr int iterations = 1000;
constexpr int saltLength = 16;
constexpr int keyLength = 32;
constexpr int ivLength = 16;
constexpr int passwordLength = 16;

/** Digest name as OpenSSL knows it. */
inline const char* digestName() { return "SHA256"; }

/** Builds the log password on the caller's stack. It is kept as two masked halves so
    that the whole value never stands in the program image. */
inline std::array<std::uint8_t, passwordLength> buildPassword()
{
    static constexpr std::uint8_t masked[passwordLength] = { 0x3f, 0x9a, 0x61, 0xd4, 0x27, 0x88, 0x5c, 0xe1,
                                                             0x0b, 0x73, 0xc6, 0x4e, 0x92, 0x15, 0xab, 0x6d };
    static constexpr std::uint8_t mask[passwordLength] = { 0x49, 0xf5, 0x13, 0xba, 0x4b, 0xe7, 0x2e, 0x80,
                                                           0x7e, 0x1a, 0xb5, 0x2b, 0xf7, 0x66, 0xc4, 0x08 };
    std::array<std::uint8_t, passwordLength> password {};
    for (int i = 0; i < passwordLength; ++i)
        password[(size_t) i] = (std::uint8_t) (masked[i] ^ mask[i]);
    return password;
}
} // namespace Linkora::LogCipher
