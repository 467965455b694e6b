/*
 * Encrypts a message under a password and puts the salt in front of the cipher text, so that a
 * reader who has the password can derive the same key and IV. encrypt draws the salt, derives both
 * values, pads, encrypts and then wipes its working buffers. Base64 is a separate step left to the
 * caller, and no state is kept here between calls.
 */
#include "Pbe.h"
#include "LogCipher.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>

#include <memory>

namespace Pbe
{
namespace C = Linkora::LogCipher;

Bytes makeSalt()
{
    Bytes salt ((size_t) C::saltLength);
    RAND_bytes (salt.data(), (int) salt.size());
    return salt;
}

Bytes deriveKeyAndIv (std::uint8_t id, const Bytes& password, const Bytes& salt, int length)
{
    Bytes out ((size_t) length);
    const EVP_MD* digest = EVP_get_digestbyname (C::digestName());
    // The _uni variant takes the password bytes as they are.
    PKCS12_key_gen_uni (const_cast<unsigned char*> (password.data()), (int) password.size(),
                        const_cast<unsigned char*> (salt.data()), (int) salt.size(),
                        id, C::iterations, length, out.data(), digest);
    return out;
}

void prepare()
{
    // The byte is thrown away: these are the calls that encrypt reaches through makeSalt and
    // deriveKeyAndIv, made early so that their first-use cost is paid here.
    std::uint8_t unused = 0;
    RAND_bytes (&unused, 1);
    EVP_get_digestbyname (C::digestName());
}

void secureErase (Bytes& bytes)
{
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory about to be
    // freed.
    if (! bytes.empty())
        OPENSSL_cleanse (bytes.data(), bytes.size());
    // Swapping with a temporary releases the storage; clear() would keep it allocated.
    Bytes().swap (bytes);
}

Bytes encrypt (const Bytes& password, const Bytes& plain)
{
    if (password.empty() || plain.empty())
        throw PbeException();

    Bytes salt = makeSalt();
    // Password and salt are the same for both calls, so the id is what sets the key and the IV
    // apart.
    Bytes key = deriveKeyAndIv (1, password, salt, C::keyLength);
    Bytes iv = deriveKeyAndIv (2, password, salt, C::ivLength);

    // PKCS#7: always at least one byte of padding.
    const size_t pad = 16 - (plain.size() % 16);
    // 20 bytes of text get 12 bytes of value 12, making 32; 16 bytes get a whole block of 16, also
    // making 32.
    Bytes padded (plain);
    padded.insert (padded.end(), pad, (std::uint8_t) pad);

    Bytes cipher (padded.size());
    std::unique_ptr<EVP_CIPHER_CTX, decltype (&EVP_CIPHER_CTX_free)> ctx (EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0, finalWritten = 0;
    EVP_EncryptInit_ex (ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    // The text is already padded. With the library's own padding left on, a further block would be
    // written past the end of cipher, which is sized to padded.
    EVP_CIPHER_CTX_set_padding (ctx.get(), 0);
    EVP_EncryptUpdate (ctx.get(), cipher.data(), &written, padded.data(), (int) padded.size());
    EVP_EncryptFinal_ex (ctx.get(), cipher.data() + written, &finalWritten);

    Bytes result;
    result.reserve (salt.size() + cipher.size());
    result.insert (result.end(), salt.begin(), salt.end());
    result.insert (result.end(), cipher.begin(), cipher.end());

    secureErase (salt);
    secureErase (key);
    secureErase (iv);
    secureErase (padded);
    secureErase (cipher);
    return result;
}

Bytes base64Encode (const Bytes& data)
{
    BIO* b64 = BIO_new (BIO_f_base64());
    BIO* sink = BIO_new (BIO_s_mem());
    // Without this flag the encoder breaks its output into lines.
    BIO_set_flags (b64, BIO_FLAGS_BASE64_NO_NL);
    BIO_push (b64, sink);
    if (! data.empty())
        BIO_write (b64, data.data(), (int) data.size());
    (void) BIO_flush (b64);

    BUF_MEM* mem = nullptr;
    BIO_get_mem_ptr (sink, &mem);
    // The memory belongs to the sink, so it is copied before BIO_free_all releases the whole
    // chain.
    Bytes text (mem->data, mem->data + mem->length);
    BIO_free_all (b64);
    return text;
}
} // namespace Pbe
