// Tokens, PINs and hashes never reach a clear log line: the flows that handle them run
// here, and the log they wrote is searched with its encrypted debug lines taken out. After
// the last test, the whole log of the run is searched for every PIN, token and hash the
// member service handed out to any test.

#include "OffMessageThread.h"
#include "TorvaneTestSupport.h"

#include "web/WebManager.h"
#include "web/WebManagerSupport.h"
#include "WebTestSupport.h"
#include "web/HttpRequestHandle.h"

#include <cctype>
#include <regex>
#include <vector>

namespace Linkora::Test
{
namespace
{
/** A log text with every encrypted message ("ENC(...)") removed. */
std::string withoutEncryptedMessages (const std::string& text)
{
    static const std::regex encrypted (R"(ENC\([A-Za-z0-9+/=]*\))");
    return std::regex_replace (text, encrypted, "");
}

/** The clear text of the log written so far, from byte `from` on. */
std::string clearLog (juce::int64 from = 0)
{
    const auto text = getTestLogFile().loadFileAsString().toStdString();
    return withoutEncryptedMessages (text.substr ((size_t) juce::jmin<juce::int64> (from, (juce::int64) text.size())));
}

bool isWordCharacter (char c) { return std::isalnum ((unsigned char) c) != 0; }

/** What a clear log text gives away: each secret found as a whole word (a PIN inside a
    longer number is none), and each PIN element or quoted PIN. */
std::vector<std::string> findLeaks (const std::string& clearText, const juce::StringArray& secrets)
{
    std::vector<std::string> leaks;
    for (const auto& secret : secrets)
    {
        const auto word = secret.toStdString();
        for (auto at = clearText.find (word); ! word.empty() && at != std::string::npos; at = clearText.find (word, at + 1))
        {
            const bool startsWord = at == 0 || ! isWordCharacter (clearText[at - 1]);
            const bool endsWord = at + word.size() >= clearText.size() || ! isWordCharacter (clearText[at + word.size()]);
            if (startsWord && endsWord)
            {
                leaks.push_back ("secret " + word);
                break;
            }
        }
    }
    static const std::regex pinPatterns (R"((<pin>|\bpin\s*')[^\n]{0,12})", std::regex::icase);
    for (std::sregex_iterator it (clearText.begin(), clearText.end(), pinPatterns), end; it != end; ++it)
        leaks.push_back ("pattern " + it->str());
    return leaks;
}

/** Every PIN, token and hash the member service handed out since it started. */
juce::StringArray issuedSecrets (MemberService& service)
{
    juce::StringArray secrets;
    const auto issued = service.control ("GET", "/_control/secrets");
    for (const char* kind : { "pins", "tokens", "hashes" })
        for (const auto& value : issued[kind])
            secrets.add (value.asString());
    return secrets;
}

// After the last test: the whole log of the run against everything the service issued.
[[maybe_unused]] const bool wholeLogChecked = (addRunEndCheck ([] (MemberService& service) {
    const auto secrets = issuedSecrets (service);
    for (const auto& leak : findLeaks (clearLog(), secrets))
        ADD_FAILURE() << "the web-manager tests' log holds in clear text: " << leak;
}), true);

struct Attributes : WebManager::MemberAttributes
{
    juce::String getTextAttribute (const juce::String& key) override { return values[key]; }
    void setTextAttribute (const juce::String& key, const juce::String& value) override { values[key] = value; }
    std::map<juce::String, juce::String> values;
};
} // namespace

TEST (SecretPrefix, ShowsAtMostAThirdAndAtMostFourCharacters)
{
    EXPECT_EQ (secretPrefix (""), "");
    EXPECT_EQ (secretPrefix ("123456"), "12...");
    EXPECT_EQ (secretPrefix ("abcdefghijklmnopqrstuvwxyz"), "abcd...");
    EXPECT_EQ (redactSecrets (R"({"access_token": "abcdefghijkl", "other": "kept"})"), R"({"access_token": "abcd...", "other": "kept"})");
    EXPECT_EQ (redactSecrets ("<r><pin>123456</pin><hash>abcdefghijkl</hash></r>"), "<r><pin>12...</pin><hash>abcd...</hash></r>");
}

TEST (SecretPrefix, RedactionHoldsForAnswersCutShortAndPinsQuotedInText)
{
    struct Case
    {
        const char* text;
        const char* redacted;
    };
    const Case cases[] = {
        { "<response><status>success</status><pin>123456", "<response><status>success</status><pin>12..." },
        { R"({"result": "success", "access_token": "abcdefghijkl)", R"({"result": "success", "access_token": "abcd...)" },
        { "<error>unknown pin '000000'</error>", "<error>unknown pin '00...'</error>" },
        { R"(PIN "424242" is used)", R"(PIN "42..." is used)" },
        { "pinStatus 'confirmed'", "pinStatus 'confirmed'" },   // no PIN
    };
    for (const auto& c : cases)
        EXPECT_EQ (redactSecrets (c.text), c.redacted) << c.text;
}

namespace
{
/** The JSON, XML and quoted-PIN forms of redactSecrets written with std::regex: the
    reference that the scanner must match. */
std::string redactedByPatterns (const std::string& text)
{
    static const std::string keys = "(?:access_token|accesstoken|refresh_token|refreshtoken|onetimetoken|one_time_token|pin_hash|pinhash"
                                    "|password|passwd|client_secret|token|pin|hash)";
    static const std::regex jsonMember (R"re((")re" + keys + R"re("\s*:\s*")([^"]*)("?))re", std::regex::icase);
    static const std::regex xmlElement ("(<" + keys + ">)([^<]*)((?:</)?)", std::regex::icase);
    static const std::regex quotedPin (R"re((\bpin\s*['"])([^'"]*)(['"]?))re", std::regex::icase);
    auto redacted = text;
    for (const auto* pattern : { &jsonMember, &xmlElement, &quotedPin })
    {
        std::string out;
        auto begin = redacted.cbegin();
        for (std::sregex_iterator it (redacted.cbegin(), redacted.cend(), *pattern), end; it != end; ++it)
        {
            const auto& m = *it;
            out.append (begin, m[0].first);
            // A value that is already a prefix ("ab...") is left as it is.
            const auto value = m[2].str();
            const bool cutBefore = value.size() >= 3 && value.size() <= 7 && value.compare (value.size() - 3, 3, "...") == 0;
            out += m[1].str() + (cutBefore ? value : secretPrefix (juce::String::fromUTF8 (value.c_str())).toStdString()) + m[3].str();
            begin = m[0].second;
        }
        out.append (begin, redacted.cend());
        redacted = out;
    }
    return redacted;
}
} // namespace

TEST (SecretPrefix, RedactionAnswersWhatThePatternsAnswered)
{
    // Texts pieced together from the forms' own parts, so that whole, broken, nested and
    // adjacent forms all occur; the same seed every run.
    const char* const parts[] = { "\"", "'", ":", " ", "\t", "\n", "<", ">", "</", "pin", "PIN", "Pin", "token", "access_token",
                                  "refresh_token", "onetimetoken", "hash", "HASH", "x", "_", "9", "123456", "abcdefghij",
                                  "\"pin\": \"", "<pin>", "</pin>", "pin '", "\"token\" : \"", "<hash>", "\xc3\xa9" };
    juce::Random random (20240611);
    for (int round = 0; round < 3000; ++round)
    {
        std::string text;
        const int count = 1 + random.nextInt (14);
        for (int i = 0; i < count; ++i)
            text += parts[random.nextInt ((int) std::size (parts))];
        const auto expected = redactedByPatterns (text);
        ASSERT_EQ (redactSecrets (juce::String::fromUTF8 (text.c_str())).toStdString(), expected) << "text: " << text;
    }
}

TEST (SecretPrefix, RedactionCopesWithAnswersOfMegabytes)
{
    // Long values, cut short or closed, in every form: a pattern engine that recursed per
    // character overflowed the stack on these.
    const std::string value (4 * 1024 * 1024, 'a');
    struct Case
    {
        std::string text, redacted;
    };
    const Case cases[] = {
        { R"({"access_token": ")" + value, R"({"access_token": "aaaa...)" },
        { R"({"token": ")" + value + R"(", "x": 1})", R"({"token": "aaaa...", "x": 1})" },
        { "<pin>" + value + "</pin>", "<pin>aaaa...</pin>" },
        { "unknown pin '" + value, "unknown pin 'aaaa..." },
        { value, value },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (redactSecrets (juce::String::fromUTF8 (c.text.c_str())).toStdString() == c.redacted) << c.redacted.substr (0, 40);
    // The way the managers use it: a refused answer of megabytes on its way to a log line.
    EXPECT_EQ (clearLogText (juce::String::fromUTF8 (("<response><token>" + value + "</token></response>").c_str())),
               "<response><token>aaaa...</token></response>");
}

TEST (SecretPrefix, ClearLogTextBlanksEverySecretTheManagersHandled)
{
    noteSecret ("ABCDEFGH1234");
    noteSecret ("987");   // too short to be told from ordinary text
    EXPECT_EQ (clearLogText ("error 'ABCDEFGH1234 expired', code 987"), "error 'ABCD... expired', code 987");
}

TEST (LogLeakSearch, FindsSecretsAndPinPatternsOnlyInClearText)
{
    struct Case
    {
        const char* log;
        size_t leaks;
    };
    const Case cases[] = {
        { "***[1][WebManager 1][2] hashme failed: 246810\n", 1 },
        { "*[1][WebManager 1][2] ENC(MjQ2ODEwPHBpbj4=)\n", 0 },            // encrypted: not searched
        { "***[1][TorvaneWebManager 1][2] start(12468101)\n", 0 },          // inside a longer number
        { "***[1][WebManager 1][2] <response><pin>12\n", 1 },
        { "<error>unknown pin '000000'</error>\n", 1 },
        { "token=AbC-dEf_0123456789xyz, PIN 246810\n", 2 },
    };
    const juce::StringArray secrets { "246810", "AbC-dEf_0123456789xyz" };
    for (const auto& c : cases)
        EXPECT_EQ (findLeaks (withoutEncryptedMessages (c.log), secrets).size(), c.leaks) << c.log;
}

class LogSecrecyTest : public MemberServiceTest
{
};

TEST_F (LogSecrecyTest, NoTokenPinOrHashAppearsInClearText)
{
    juce::StringArray secrets;
    bool ok = false;

    // Wristband: imprint, token pair, refresh, profile, one-time token, setup page.
    TorvaneWebManager band;
    const auto identity = setUpBand (service(), band);
    secrets.addArray ({ identity.accessToken, identity.refreshToken });
    TokenAnswer refreshed;
    drive ([&] { return band.refreshAccessTokenProtoThread (identity.refreshToken, refreshed, ok); });
    ASSERT_TRUE (ok);
    secrets.addArray ({ refreshed.accessToken, refreshed.refreshToken });
    WebProfile profile;
    drive ([&] { return band.getProfileProtoThread (profile, ok); });
    const auto oneTimeToken = offMessageThread ([&] { return band.generateOneTimeTokenProtoThread (identity.din); });
    ASSERT_TRUE (oneTimeToken.isNotEmpty());
    secrets.add (oneTimeToken);
    setBrowserLauncher ([] (const juce::String&) { return true; });
    band.launchSetupPage (oneTimeToken, false);
    setBrowserLauncher ({});

    // Answers that carry a token but are refused are logged above the debug level.
    const juce::String leakyToken = "LEAKYACCESSTOKEN0123456789";
    service().setFault ("refresh-access-token", rawAnswer (200, "{\"access_token\": \"" + leakyToken + "\", \"refresh_token\": \"" + leakyToken + "\"}"));
    EXPECT_EQ (catchThrown ([&] { drive ([&] { return band.refreshAccessTokenProtoThread (refreshed.refreshToken, refreshed, ok); }); }).kind,
               Thrown::web);
    secrets.add (leakyToken);

    // Member web manager: PIN flow, hash, token, and a refusal that names a PIN.
    WebManager member;
    Attributes device;
    juce::String pin;
    drive ([&] { return member.getVerifiedUserProtoThread (device, false, ok, pin); });
    ASSERT_TRUE (ok);
    secrets.add (pin);
    Json::Value confirm = json (R"({"email": "eve@example.org"})");
    confirm["pin"] = pin.toStdString();
    service().control ("POST", "/_control/pins/confirm", confirm);
    drive ([&] { return member.getVerifiedUserProtoThread (device, true, ok, pin); });
    const auto token = offMessageThread ([&] { return member.generateToken (pin); });
    ASSERT_TRUE (token.isNotEmpty());
    secrets.add (token);

    const juce::String hash = "HASHSECRET0123456789";
    service().setFault ("hashme", rawAnswer (200, "<response><status>success</status><hash>" + hash + "</hash></response>", "application/xml"));
    drive ([&] { return member.getPinHashProtoThread (pin, ok); });
    ASSERT_TRUE (ok);
    secrets.add (hash);

    service().setFault ("generate_pin", rawAnswer (200, "<response><status>failure</status><pin>" + pin + "</pin></response>", "application/xml"));
    drive ([&] { return member.generatePinProtoThread(); });

    const auto clear = clearLog();
    // The flows did write clear lines about these secrets (by prefix), so the search is real.
    EXPECT_NE (clear.find ("Created One Time Token: " + secretPrefix (oneTimeToken).toStdString()), std::string::npos);
    EXPECT_NE (clear.find ("hashme returned '" + secretPrefix (hash).toStdString() + "'"), std::string::npos);
    EXPECT_NE (clear.find ("generate-pin failed:"), std::string::npos);
    EXPECT_NE (clear.find ("refreshAccessTokenProtoThread unknown JSON response"), std::string::npos);
    for (const auto& secret : secrets)
    {
        ASSERT_TRUE (secret.isNotEmpty());
        EXPECT_EQ (clear.find (secret.toStdString()), std::string::npos) << "in clear: " << secret;
    }
}

TEST_F (LogSecrecyTest, RefusedAndUnreadableMemberAnswersStayOutOfClearLines)
{
    // The service's refusal names the PIN ("unknown pin '000000'"), and an answer cut
    // short holds a PIN element without its end: neither may reach a clear line.
    const auto from = getTestLogFile().getSize();
    WebManager member;
    bool ok = true;
    drive ([&] { return member.getPinHashProtoThread ("000000", ok); });
    EXPECT_FALSE (ok);
    service().setFault ("generate_pin", json (R"({"body": "malformed"})"));
    drive ([&] { return member.generatePinProtoThread(); });
    EXPECT_FALSE (member.hasPin());

    const auto clear = clearLog (from);
    // The head lines are there, in clear, with the service and the HTTP status.
    EXPECT_NE (clear.find (R"(hashme failed: service "hashme", HTTP 403, status 'failure')"), std::string::npos) << clear;
    EXPECT_NE (clear.find (R"(generate-pin failed, the answer is not XML: service "generate_pin", HTTP 200)"), std::string::npos)
        << clear;
    const auto leaks = findLeaks (clear, { "000000" });
    EXPECT_TRUE (leaks.empty()) << leaks.front();
}

TEST_F (LogSecrecyTest, MemberFailuresLogTheirOwnLinesAndTheAnswerOnlyEncrypted)
{
    // Each refusal writes its own failure line, which ends at its colon; the answer, which
    // may carry a PIN or a token, follows only in the (encrypted) debug log.
    const juce::String marker = "ANSWERMARKER0123456789";
    const auto refused = rawAnswer (200, "<response><status>failure " + marker + "</status></response>", "application/xml");
    const auto withoutValue = [&] (const char* element) {
        return rawAnswer (200, "<response><status>success " + marker + "</status><" + element + "></" + element + "></response>",
                          "application/xml");
    };
    struct Case
    {
        const char* service;
        Json::Value fault;
        std::function<void (WebManager&)> call;
        const char* line;
    };
    bool ok = false;
    juce::String token;
    const Case cases[] = {
        { "generate_pin", refused, [] (WebManager& m) { drive ([&] { return m.generatePinProtoThread(); }); }, "generate-pin failed:" },
        { "generate_pin", withoutValue ("pin"), [] (WebManager& m) { drive ([&] { return m.generatePinProtoThread(); }); },
          "generate-pin failed, no pin:" },
        { "get_pin_status", refused, [] (WebManager& m) { drive ([&] { return m.getPinStatusProtoThread ("135791"); }); },
          "get-pin-status failed:" },
        { "sync_complete", refused, [&] (WebManager& m) { drive ([&] { return m.syncCompleteProtoThread ("135791", ok); }); },
          "sync-complete failed:" },
        { "generate_token", refused,
          [&] (WebManager& m) { drive ([&] { return m.generateTokenProtoThread ("135791", token, ok); }); }, "generate-token failed:" },
        { "generate_token", withoutValue ("token"),
          [&] (WebManager& m) { drive ([&] { return m.generateTokenProtoThread ("135791", token, ok); }); },
          "generate-token failed, no token:" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        service().reset();
        service().setFault (c.service, c.fault);
        const auto from = getTestLogFile().getSize();
        WebManager member;
        c.call (member);
        const auto clear = clearLog (from);
        EXPECT_NE (clear.find ("] " + std::string (c.line) + "\n"), std::string::npos) << clear;
        EXPECT_EQ (clear.find (marker.toStdString()), std::string::npos) << clear;
        // The answer is in the log, encrypted.
        const auto whole = getTestLogFile().loadFileAsString().toStdString().substr ((size_t) from);
        EXPECT_NE (whole.find ("ENC("), std::string::npos);
    }
}

TEST_F (LogSecrecyTest, ServiceTextsInClearLinesHideTheTokensTheBandHolds)
{
    // A service error text that repeats the band's access token is logged above the
    // debug level: the token shows only as its prefix.
    TorvaneWebManager band;
    const auto identity = setUpBand (service(), band);
    const auto from = getTestLogFile().getSize();
    service().setFault ("get-device-info", rawAnswer (500, "{\"error\": \"token " + identity.accessToken + " is not allowed here\"}"));
    WebDeviceInfo info;
    bool ok = false;
    EXPECT_EQ (catchThrown ([&] { drive ([&] { return band.getDeviceInfoProtoThread (info, ok); }); }).kind, Thrown::web);
    const auto clear = clearLog (from);
    EXPECT_NE (clear.find ("error='token " + secretPrefix (identity.accessToken).toStdString() + " is not allowed here'"), std::string::npos)
        << clear;
    EXPECT_EQ (clear.find (identity.accessToken.toStdString()), std::string::npos);
}

TEST_F (LogSecrecyTest, FailedTransferLineHidesPathQueryAndUserInfo)
{
    // A transfer that fails is logged above the debug level; the catalogue puts PINs in
    // paths and access tokens in queries, and a URL may carry user information.
    const juce::String pin = "PINSECRET4711", token = "TOKENSECRET0815", password = "PASSSECRET42";
    const auto url = "http://user:" + password + "@127.0.0.1:" + juce::String (findFreePort()) + "/sd/v1/pins/" + pin
                     + "/hash?access_token=" + token;
    auto request = HttpRequestHandle::make (url, HttpMethod::GET, false);
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_TRUE (request->hasFailed());
    request.reset();

    const auto clear = clearLog();
    EXPECT_NE (clear.find ("http://127.0.0.1:"), std::string::npos);   // the line is there
    for (const auto& secret : { pin, token, password })
        EXPECT_EQ (clear.find (secret.toStdString()), std::string::npos) << "in clear: " << secret;
}
} // namespace Linkora::Test
