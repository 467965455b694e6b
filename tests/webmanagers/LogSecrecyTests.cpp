// Tokens, PINs and hashes never reach a clear log line: the flows that handle them run
// here, and the log they wrote is searched with its encrypted debug lines taken out.

#include "TorvaneTestSupport.h"

#include "web/WebManager.h"
#include "web/WebManagerSupport.h"
#include "WebTestSupport.h"
#include "web/HttpThread.h"

#include <regex>

namespace Linkora::Test
{
namespace
{
/** The log's clear text: every line with its encrypted message ("ENC(...)") removed. */
std::string clearLogText()
{
    const auto text = getTestLogFile().loadFileAsString().toStdString();
    static const std::regex encrypted (R"(ENC\([A-Za-z0-9+/=]*\))");
    return std::regex_replace (text, encrypted, "");
}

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
    const auto oneTimeToken = band.generateOneTimeTokenProtoThread (identity.din);
    ASSERT_TRUE (oneTimeToken.isNotEmpty());
    secrets.add (oneTimeToken);
    setBrowserLauncher ([] (const juce::String&) {});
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
    const auto token = member.generateToken (pin);
    ASSERT_TRUE (token.isNotEmpty());
    secrets.add (token);

    const juce::String hash = "HASHSECRET0123456789";
    service().setFault ("hashme", rawAnswer (200, "<response><status>success</status><hash>" + hash + "</hash></response>", "application/xml"));
    drive ([&] { return member.getPinHashProtoThread (pin, ok); });
    ASSERT_TRUE (ok);
    secrets.add (hash);

    service().setFault ("generate_pin", rawAnswer (200, "<response><status>failure</status><pin>" + pin + "</pin></response>", "application/xml"));
    drive ([&] { return member.generatePinProtoThread(); });

    const auto clear = clearLogText();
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

TEST_F (LogSecrecyTest, FailedTransferLineHidesPathQueryAndUserInfo)
{
    // A transfer that fails is logged above the debug level; the catalogue puts PINs in
    // paths and access tokens in queries, and a URL may carry user information.
    const juce::String pin = "PINSECRET4711", token = "TOKENSECRET0815", password = "PASSSECRET42";
    const auto url = "http://user:" + password + "@127.0.0.1:" + juce::String (findFreePort()) + "/sd/v1/pins/" + pin
                     + "/hash?access_token=" + token;
    auto* request = new HttpRequest (url, HttpMethod::GET, false);
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_TRUE (request->hasFailed());
    HttpThread::cancelRequest (request);

    const auto clear = clearLogText();
    EXPECT_NE (clear.find ("http://127.0.0.1:"), std::string::npos);   // the line is there
    for (const auto& secret : { pin, token, password })
        EXPECT_EQ (clear.find (secret.toStdString()), std::string::npos) << "in clear: " << secret;
}
} // namespace Linkora::Test
