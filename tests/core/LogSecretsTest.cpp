/*
 * Checks how secrets are cut out of log text. redactKeyForms goes by the form of the text, where a
 * key such as access_token or pin names the value, while redact cuts values that were noted
 * beforehand. The noted values outlast a single call, so tests that note any use the fixture,
 * which empties the register before and after. The last test sends secrets through the log's own
 * writers and decrypts the file's lines to see what was really written.
 */
#include "LogTestSupport.h"
#include "LogDecrypt.h"
#include "core/LogSecrets.h"

#include <string>

namespace Linkora::Test
{
namespace
{
struct RedactionCase
{
    const char* form;
    std::string text, redacted;
};

/** A noted-secret register that is empty again after each test. */
class LogSecretsTest : public LogTest
{
protected:
    // The register is emptied here too, because a secret noted earlier in the same process would
    // cut text that a test expects whole.
    void SetUp() override
    {
        LogTest::SetUp();
        LogSecrets::forgetAll();
    }
    void TearDown() override
    {
        LogSecrets::forgetAll();
        LogTest::TearDown();
    }
};
} // namespace

// A value ends where its form ends it: at the closing quote, the next tag, an ampersand, a comma
// or the line end. In the JSON that is cut short no closing quote comes, and the value then runs
// to the end of the text and is still cut.
TEST (LogSecrets, EveryFormOfAMemberKeyIsCutToItsPrefix)
{
    // The length decides how much stays: the values of six and eight characters keep two ("123456"
    // gives "12..."), those of twelve or more keep four ("abcdefghijkl" gives "abcd..."). The last
    // case must come out unchanged, so text that was cut once can pass through again.
    const RedactionCase cases[] = {
        { "JSON", R"({"access_token": "abcdefghijkl", "other": "kept"})", R"({"access_token": "abcd...", "other": "kept"})" },
        { "JSON, whole answer", R"({"access_token":"AAAAAAAAAAAA","refresh_token":"RRRRRRRRRRRR","token_type":"bearer"})",
          R"({"access_token":"AAAA...","refresh_token":"RRRR...","token_type":"bearer"})" },
        { "JSON, other case", R"({"pinHash": "0A1B2C3D", "oneTimeToken": "0123456789ab"})", R"({"pinHash": "0A...", "oneTimeToken": "0123..."})" },
        { "JSON cut short", R"({"result": "success", "refresh_token": "abcdefghijkl)", R"({"result": "success", "refresh_token": "abcd...)" },
        { "XML", "<r><pin>123456</pin><hash>ABCDEF12</hash></r>", "<r><pin>12...</pin><hash>AB...</hash></r>" },
        { "XML password", "<password>hunter22hunter</password>", "<password>hunt...</password>" },
        { "form body", "grant_type=refresh_token&refresh_token=abcdefghijkl&client_id=linkora",
          "grant_type=refresh_token&refresh_token=abcd...&client_id=linkora" },
        { "form body, PIN", "pin=123456", "pin=12..." },
        { "URL query", "GET https://h/tv/v1/profile?access_token=abcdefghijkl&fmt=json HTTP 200",
          "GET https://h/tv/v1/profile?access_token=abcd...&fmt=json HTTP 200" },
        { "URL query, last", "url <https://h/x?din=4F2A&access_token=abcdefghijkl>", "url <https://h/x?din=4F2A&access_token=abcd...>" },
        { "quoted value", "password='p4ssw0rdp4ss' user=eve", "password='p4ss...' user=eve" },
        { "attribute", "athlete.1.accessToken=abcdefghijkl", "athlete.1.accessToken=abcd..." },
        { "header", "Authorization: Bearer abcdefghijkl\r\nAccept: */*", "Authorization: Bearer abcd...\r\nAccept: */*" },
        { "header without scheme", "authorization=abcdefghijkl", "authorization=abcd..." },
        { "credential", "sent with bearer abcdefghijkl, twice", "sent with bearer abcd..., twice" },
        { "quoted PIN in text", "<error>unknown pin '000000'</error>", "<error>unknown pin '00...'</error>" },
        { "cut before", R"({"token": "abcd..."} pin=12... Bearer abcd...)", R"({"token": "abcd..."} pin=12... Bearer abcd...)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LogSecrets::redactKeyForms (c.text), c.redacted) << c.form;
}

TEST (LogSecrets, OrdinaryWordsAndCountersStayWhole)
{
    // Key names inside longer words (pinStatus, spinning, tokens), a counter such as
    // last-sync-token, and a key word with no "=" or ":" before what follows must not set off a
    // cut.
    const std::string texts[] = {
        "Refresh Token Response - Access Token = present",
        "pinStatus 'confirmed', havePin=yes, spinning=1",
        "device.last-sync-token=4320 tokens=3 hashes=2",
        "hashme returned 'AB...'",
        "token secret-value for 42",
        "\"token_type\": \"bearer\"",
        "Created One Time Token: abcd...",
        "the bearer of bad news",
        "Sync Params: result  = success, LSO  = 0",
        "",
    };
    for (const auto& text : texts)
        EXPECT_EQ (LogSecrets::redactKeyForms (text), text);
}

TEST_F (LogSecretsTest, NotedSecretsAreCutWhereverTheyStand)
{
    LogSecrets::note ("sim-access-token-0001");
    LogSecrets::note ("246810");
    LogSecrets::note ("987");   // too short to be told from ordinary text
    // "12468101" holds the noted 246810 between two other digits and stays whole, whereas the long
    // token is cut even when glued between two x's. A short run of digits turns up by chance in
    // counters and times, a long token does not.
    const RedactionCase cases[] = {
        { "path", "GET /sd/v1/pins/246810/hash", "GET /sd/v1/pins/24.../hash" },
        { "free text", "pin = 246810\n", "pin = 24...\n" },
        { "glued to a longer token", "xsim-access-token-0001x", "xsim-...x" },
        { "raw answer", R"({"result":"ok","data":"sim-access-token-0001"})", R"({"result":"ok","data":"sim-..."})" },
        { "a short secret inside a number", "at 12468101 ms, code 987", "at 12468101 ms, code 987" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LogSecrets::redact (c.text), c.redacted) << c.form;
}

TEST_F (LogSecretsTest, CredentialHeadersAndTextsThatHoldASecretAreKnown)
{
    // Case and surrounding blanks do not matter, but the rest of the name must match in full, so
    // "pins" and "x-pin" are refused below.
    for (const char* name : { "pin", "PIN", " Authorization ", "proxy-authorization", "Cookie" })
        EXPECT_TRUE (LogSecrets::isCredentialHeader (name)) << name;
    for (const char* name : { "", "pins", "muid", "Set-Cookie", "Accept", "x-pin" })
        EXPECT_FALSE (LogSecrets::isCredentialHeader (name)) << name;

    LogSecrets::note ("0123456789abcdef");
    // The first and third texts are known by their form alone. The second has no key with a value
    // and is known only by the noted text in its path.
    for (const char* text : { "https://host/me?access_token=abc123", "https://host/devices/0123456789abcdef/onetimetoken",
                              "Authorization: Bearer abcdefghijkl" })
        EXPECT_TRUE (LogSecrets::holdsSecret (text)) << text;
    for (const char* text : { "", "https://host/tv/v1/devices/ABC/accesstoken", "https://host/sync?last-sync-token=5" })
        EXPECT_FALSE (LogSecrets::holdsSecret (text)) << text;
}

TEST_F (LogSecretsTest, EveryLevelAndEveryWriterWritesOnlyTheCutLine)
{
    LogSecrets::note ("NOTEDSECRET0123");
    open();
    log (LogError, "Web", 1, "refused: %s\n", R"({"access_token": "abcdefghijkl"})");
    // The key stands in the format and the value in the argument, so they meet only in the
    // formatted message, and that is what has to be cut.
    log (LogInfo, "Web", 2, "url ?access_token=%s&x=1\n", "NOTEDSECRET0123");
    logText (LogWarning, "Web", 3, "<pin>123456</pin>\n");
    log (LogDebug, "Web", 4, "body refresh_token=%s\n", "abcdefghijkl");
    logText (LogDebug, "Web", 5, "raw NOTEDSECRET0123\n");

    const auto lines = messageLines();
    ASSERT_EQ (lines.size(), 5u);
    const std::string expected[] = { R"(refused: {"access_token": "abcd..."})", "url ?access_token=NOTE...&x=1", "<pin>12...</pin>",
                                     "body refresh_token=abcd...", "raw NOTE..." };
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto clear = LogDecrypt::decryptLine (lines[i]);
        // The head has no "] " before its end, so the first one marks where the message starts.
        // The last two lines are debug lines, which are encrypted together with their line end, so
        // decrypting gives back a "\n" that the plain lines lost when the file was split.
        EXPECT_EQ (clear.substr (clear.find ("] ") + 2), expected[i] + (i >= 3 ? "\n" : "")) << lines[i];
    }
}
} // namespace Linkora::Test
