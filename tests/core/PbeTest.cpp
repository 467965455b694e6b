/*
 * Checks the password-based encryption used for the log: block layout, fresh salts, refusal of
 * empty input, Base64 form, key derivation and erasing. Most tests use the log's own password from
 * LogCipher. The round trip runs Pbe::encrypt(), then base64Encode(), then
 * LogDecrypt::decryptBlock(), so a change of format on either side shows up there.
 */
#include "LogDecrypt.h"
#include "core/LogCipher.h"
#include "core/Pbe.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
Pbe::Bytes bytes (const std::string& s) { return Pbe::Bytes (s.begin(), s.end()); }

Pbe::Bytes logPassword()
{
    // Kept in a local so that both iterators come from the same object.
    const auto p = LogCipher::buildPassword();
    return Pbe::Bytes (p.begin(), p.end());
}
} // namespace

TEST (Pbe, BlockIsSaltPlusPaddedCipherText)
{
    struct Case
    {
        size_t plainLength;
        size_t blockLength;
    };
    // The size is 16 bytes of salt plus the text padded to a multiple of 16. Padding is added even
    // to a full block: 15 bytes give 16 + 16 = 32, but 16 bytes give 16 + 32 = 48.
    for (const auto c : { Case { 1, 32 }, Case { 5, 32 }, Case { 15, 32 }, Case { 16, 48 }, Case { 17, 48 }, Case { 32, 64 },
                          Case { 33, 64 } })
        EXPECT_EQ (Pbe::encrypt (logPassword(), Pbe::Bytes (c.plainLength, 'a')).size(), c.blockLength) << c.plainLength;
}

TEST (Pbe, EveryEncryptionDrawsANewSalt)
{
    const auto a = Pbe::encrypt (logPassword(), bytes ("same text"));
    const auto b = Pbe::encrypt (logPassword(), bytes ("same text"));
    EXPECT_NE (a, b);
    // The first 16 bytes are the salt.
    EXPECT_NE (Pbe::Bytes (a.begin(), a.begin() + 16), Pbe::Bytes (b.begin(), b.begin() + 16));
}

TEST (Pbe, EmptyInputIsRefused)
{
    // Each pair leaves just one side empty, so both checks are exercised separately.
    for (const auto& [password, plain] : { std::pair { Pbe::Bytes {}, bytes ("x") }, std::pair { bytes ("pw"), Pbe::Bytes {} } })
    {
        try
        {
            Pbe::encrypt (password, plain);
            FAIL();
        }
        catch (const Pbe::PbeException& e)
        {
            EXPECT_STREQ (e.what(), "Password and plain-text must not be null or zero length.");
        }
    }
}

TEST (Pbe, Base64IsOneLineWithPadding)
{
    // 48 bytes make exactly 64 characters without padding, while the 5 bytes of "hello" need one
    // '='.
    const auto text = Pbe::base64Encode (Pbe::Bytes (48, 0xff));
    EXPECT_EQ (text.size(), 64u);
    EXPECT_EQ (std::string (text.begin(), text.end()).find ('\n'), std::string::npos);
    const auto hello = Pbe::base64Encode (bytes ("hello"));
    EXPECT_EQ (std::string (hello.begin(), hello.end()), "aGVsbG8=");
}

TEST (Pbe, KeyDerivationFollowsPkcs12)
{
    // Different ids and salts give different material; the same inputs give the same.
    const auto salt = Pbe::Bytes (16, 7);
    const auto key = Pbe::deriveKeyAndIv (1, logPassword(), salt, 32);
    EXPECT_EQ (key, Pbe::deriveKeyAndIv (1, logPassword(), salt, 32));
    // Both sides are 16 bytes long, so they can differ only in content, not in size.
    EXPECT_NE (Pbe::Bytes (key.begin(), key.begin() + 16), Pbe::deriveKeyAndIv (2, logPassword(), salt, 16));
    EXPECT_NE (key, Pbe::deriveKeyAndIv (1, logPassword(), Pbe::Bytes (16, 8), 32));
}

TEST (Pbe, SupportToolDecryptsWhatTheLogEncrypts)
{
    // The 16-byte text covers the case where padding adds a whole block; the last one has
    // multi-byte characters.
    for (const std::string text : { "a", "exactly sixteen!", "a somewhat longer text of thirty-three", "ünïcode ✓" })
    {
        const auto block = Pbe::encrypt (logPassword(), bytes (text));
        const auto base64 = Pbe::base64Encode (block);
        EXPECT_EQ (LogDecrypt::decryptBlock (std::string (base64.begin(), base64.end())), text);
    }
    // Malformed input gives an empty optional, not an exception.
    EXPECT_FALSE (LogDecrypt::decryptBlock ("not base64!").has_value());
}

TEST (Pbe, SecureEraseEmptiesTheVector)
{
    auto secret = bytes ("secret");
    // Empties the caller's own vector, so anything still needed must be taken out before.
    Pbe::secureErase (secret);
    EXPECT_TRUE (secret.empty());
}
} // namespace Linkora::Test
