#pragma once

// Password-based encryption of one log message: a fresh 16-byte salt, key and IV derived
// with the PKCS#12 key derivation, AES-256-CBC with PKCS#7 padding, base64 for printing.
// The program only encrypts; LogCipher.h fixes the choices a reader must repeat.

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Pbe
{
using Bytes = std::vector<std::uint8_t>;

class PbeException : public std::exception
{
public:
    const char* what() const noexcept override
    {
        return "Password and plain-text must not be null or zero length.";
    }
};

/** Salt (16 bytes) followed by the cipher text. Throws PbeException on empty input. */
Bytes encrypt (const Bytes& password, const Bytes& plain);

/** Standard base64 with "=" padding on one line. */
Bytes base64Encode (const Bytes& data);

/** 16 random bytes. */
Bytes makeSalt();

/** PKCS#12 key derivation: id 1 for key material, 2 for the initialisation vector. */
Bytes deriveKeyAndIv (std::uint8_t id, const Bytes& password, const Bytes& salt, int length);

/** Overwrites the bytes with zeros and frees them. */
void secureErase (Bytes& bytes);

/** Loads the library's configuration and digest and seeds its random generator, which the
    first encryption otherwise waits for (milliseconds). Any thread, any number of times. */
void prepare();
} // namespace Pbe
