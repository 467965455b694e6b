/*
 * Turns the ENC(...) part of a log line back into plain text. decryptLine cuts out the base64 text
 * and hands it to decryptBlock, which splits the decoded bytes into salt and ciphertext, derives
 * key and IV from the password and salt, and decrypts with AES-256-CBC. Failure travels back as an
 * empty optional, and decryptLine then returns the line as it came.
 */
#include "LogDecrypt.h"
#include "core/LogCipher.h"

#include <openssl/evp.h>
#include <openssl/pkcs12.h>

#include <memory>
#include <vector>

namespace Linkora::LogDecrypt
{
namespace
{
using Bytes = std::vector<unsigned char>;

std::optional<Bytes> decodeBase64 (const std::string& text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    Bytes out (text.size() / 4 * 3);
    const int n = EVP_DecodeBlock (out.data(), reinterpret_cast<const unsigned char*> (text.data()), (int) text.size());
    if (n < 0)
        return std::nullopt;
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++padding;
    // EVP_DecodeBlock counts padding as decoded zero bytes: "QUI=" yields n = 3 with one '=', so 2
    // bytes remain.
    out.resize ((size_t) n - padding);
    return out;
}

// In PKCS#12 derivation the id selects the purpose: 1 gives key material, 2 an IV.
Bytes derive (int id, const Bytes& password, const Bytes& salt, int length)
{
    Bytes out ((size_t) length);
    PKCS12_key_gen_uni (const_cast<unsigned char*> (password.data()), (int) password.size(),
                        const_cast<unsigned char*> (salt.data()), (int) salt.size(), id, LogCipher::iterations, length,
                        out.data(), EVP_get_digestbyname (LogCipher::digestName()));
    return out;
}
} // namespace

std::optional<std::string> decryptBlock (const std::string& base64)
{
    auto block = decodeBase64 (base64);
    const size_t saltLength = (size_t) LogCipher::saltLength;
    // CBC ciphertext is whole 16-byte blocks, and padding makes it at least one.
    if (! block || block->size() < saltLength + 16 || (block->size() - saltLength) % 16 != 0)
        return std::nullopt;

    const auto password = LogCipher::buildPassword();
    const Bytes passwordBytes (password.begin(), password.end());
    const Bytes salt (block->begin(), block->begin() + (long) saltLength);
    const Bytes key = derive (1, passwordBytes, salt, LogCipher::keyLength);
    const Bytes iv = derive (2, passwordBytes, salt, LogCipher::ivLength);

    std::unique_ptr<EVP_CIPHER_CTX, decltype (&EVP_CIPHER_CTX_free)> ctx (EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    Bytes plain (block->size());
    int written = 0, finalWritten = 0;
    if (EVP_DecryptInit_ex (ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1
        || EVP_DecryptUpdate (ctx.get(), plain.data(), &written, block->data() + saltLength,
                              (int) (block->size() - saltLength)) != 1
        || EVP_DecryptFinal_ex (ctx.get(), plain.data() + written, &finalWritten) != 1)
        return std::nullopt;
    return std::string (plain.begin(), plain.begin() + written + finalWritten);
}

std::string decryptLine (const std::string& line)
{
    const size_t start = line.find ("ENC(");
    // The last ')' is taken; base64 itself contains none.
    const size_t end = line.rfind (')');
    if (start == std::string::npos || end == std::string::npos || end < start)
        return line;
    auto text = decryptBlock (line.substr (start + 4, end - start - 4));
    if (! text)
        return line;
    // What follows the ')' is replaced by a newline.
    return line.substr (0, start) + *text + "\n";
}
} // namespace Linkora::LogDecrypt
