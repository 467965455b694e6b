// The request and the worker against the real local member web service
// (tools/memberservice) over HTTPS, with its own catalogue ("local.json") chosen.

#include "WebFixtures.h"
#include "web/WebServices.h"

#include <curl/curl.h>

using namespace Linkora;
using namespace Linkora::Test;

namespace
{
class MemberServiceTest : public DataHomeTest
{
protected:
    static void SetUpTestSuite()
    {
        serviceRoot = juce::File::createTempFile ("linkora-memberservice");
        serviceRoot.getChildFile ("state").createDirectory();
        service = std::make_unique<ChildProcess>();
        const std::string script = LINKORA_SOURCE_DIR "/tools/memberservice/memberservice.py";
        if (! service->start ({ "python3", script, "--print-ports", "--stop-when-stdin-closes", "--catalogue-scheme", "https", "--state-dir",
                                serviceRoot.getChildFile ("state").getFullPathName().toStdString(), "--data-home",
                                serviceRoot.getChildFile ("data").getFullPathName().toStdString() }))
            return;
        info = parseJson (juce::String (service->readLine (60000)));
    }

    static void TearDownTestSuite()
    {
        service.reset();
        serviceRoot.deleteRecursively();
    }

    void SetUp() override
    {
        ASSERT_TRUE (info.isObject() && info["https"].asInt() > 0) << "the member service did not start";
        ASSERT_TRUE (dataHome.getDataFolder().createDirectory());
        control ("POST", "/_control/reset");
        useCatalogue (catalogueText());
    }

    void TearDown() override { WebServices::reset(); }

    static juce::String httpsOrigin() { return "https://127.0.0.1:" + juce::String (info["https"].asInt()); }

    static juce::String catalogueText()
    {
        return juce::File (juce::String (info["catalogue"].asString())).loadFileAsString();
    }

    /** Puts this catalogue in the data folder as "local.json" and chooses it. */
    void useCatalogue (const juce::String& text)
    {
        WebServices::reset();
        ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("local.json").replaceWithText (text));
        if (serverOption == nullptr)
            serverOption = std::make_unique<ScopedStringOption> ("server", "local");
    }

    /** A control call on the HTTP listener (plain HTTP: no certificate involved). */
    static Json::Value control (const char* method, const juce::String& path, const juce::String& body = {})
    {
        const juce::String url = "http://127.0.0.1:" + juce::String (info["http"].asInt()) + path;
        const auto request = HttpRequestHandle::make (url, HttpMethod::fromString (method), false);
        if (body.isNotEmpty())
            request->setPayload (body);
        request->send();
        EXPECT_TRUE (waitForDone (*request)) << path;
        EXPECT_FALSE (request->hasFailed()) << path << ": " << request->getErrorText();
        return parseJson (request->getResponseText());
    }

    /** Sends, waits, and keeps the request until the test ends (none: none). */
    HttpRequest* sendAndWait (HttpRequestHandle request)
    {
        if (! request)
            return nullptr;
        m_requests.push_back (std::move (request));
        auto* sent = m_requests.back().get();
        sent->send();
        EXPECT_TRUE (waitForDone (*sent));
        return sent;
    }

    static std::unique_ptr<ChildProcess> service;
    static juce::File serviceRoot;
    static Json::Value info;

private:
    std::unique_ptr<ScopedStringOption> serverOption;
    std::vector<HttpRequestHandle> m_requests;
};

std::unique_ptr<ChildProcess> MemberServiceTest::service;
juce::File MemberServiceTest::serviceRoot;
Json::Value MemberServiceTest::info;
} // namespace

TEST_F (MemberServiceTest, CatalogueRequestCarriesTheHostCredentialsOfItsOrigin)
{
    // The local catalogue names the service's own origin, as the built-in one names the
    // public host: the credentials reach the service, over HTTPS, and only there.
    const auto catalogue = parseJson (catalogueText());
    const auto& host = catalogue[httpsOrigin().toStdString()];
    ASSERT_TRUE (host.isObject()) << "no host entry for " << httpsOrigin() << " in the local catalogue";

    HttpServers sd ("sd");
    auto* request = sendAndWait (sd.createRequest ("generate_pin"));
    ASSERT_NE (request, nullptr);
    EXPECT_TRUE (juce::String (request->getUrl()).startsWith (httpsOrigin() + "/"));
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();

    const auto recorded = control ("GET", "/_control/requests?service=generate_pin");
    ASSERT_EQ (recorded.size(), 1u) << recorded.toStyledString();
    EXPECT_EQ (recorded[0]["scheme"].asString(), "https");
    const juce::String userPassword = host["username"].asString() + ":" + host["password"].asString();
    EXPECT_EQ (recorded[0]["headers"]["authorization"].asString(),
               ("Basic " + juce::Base64::toBase64 (userPassword.toRawUTF8(), userPassword.getNumBytesAsUTF8())).toStdString());
}

TEST_F (MemberServiceTest, EachMethodOverHttps)
{
    HttpServers root;
    ASSERT_EQ (root.getBaseUrl(), httpsOrigin() + "/");

    // PUT stores a file on the service, GET reads it back, HEAD gives its length only.
    const juce::String path = "/linkora-web-tests/probe.bin";
    auto putFileRequest = HttpRequestHandle::make (httpsOrigin() + "/_control/files" + path, HttpMethod::PUT, false);
    putFileRequest->setHeader ("Content-Type", "application/octet-stream");
    putFileRequest->setPayload ("probe-bytes");
    auto* putFile = sendAndWait (std::move (putFileRequest));
    EXPECT_FALSE (putFile->hasFailed()) << putFile->getErrorText();
    EXPECT_EQ (parseJson (putFile->getResponseText())["size"].asInt(), 11);

    auto* get = sendAndWait (root.createRequestForUrl (path));
    EXPECT_FALSE (get->hasFailed()) << get->getErrorText();
    EXPECT_EQ (get->getResponseText(), "probe-bytes");

    auto* head = sendAndWait (HttpRequestHandle::make (httpsOrigin() + path, HttpMethod::HEAD, false));
    EXPECT_FALSE (head->hasFailed()) << head->getErrorText();
    EXPECT_EQ (head->getResponseHeader ("Content-Length"), "11");
    EXPECT_EQ (head->getResponseSize(), 0);

    // PUT to a catalogue service: the body arrives; the made-up token is refused.
    Json::Value variables;
    variables["udi"] = "U1";
    variables["access-token"] = "no-such-token";
    auto putRequest = HttpServers ("tv").createRequest ("set-device-info", variables);
    ASSERT_NE (putRequest.get(), nullptr);
    putRequest->setHeader ("Content-Type", "application/json");
    putRequest->setPayload ("{\"band_name\": \"probe\"}");
    auto* put = sendAndWait (std::move (putRequest));
    EXPECT_EQ (put->getStatus(), 401);
    EXPECT_EQ (parseJson (put->getResponseText())["error"].asString(), "invalid_token") << put->getResponseText();

    // POST: a catalogue service, with its PIN answer.
    auto pinRequest = HttpServers ("sd").createRequest ("generate_pin");
    ASSERT_NE (pinRequest.get(), nullptr);
    pinRequest->setAnswerForm (AnswerForm::xml);
    auto* post = sendAndWait (std::move (pinRequest));
    EXPECT_FALSE (post->hasFailed()) << post->getErrorText();
    auto xml = post->takeResponseXml();
    ASSERT_NE (xml, nullptr) << post->getResponseText();
    EXPECT_TRUE (xml->getChildElementAllSubText ("pin", {}).isNotEmpty()) << post->getResponseText();

    juce::StringArray methods;
    for (const auto& r : control ("GET", "/_control/requests"))
        if (r["scheme"].asString() == "https")
            methods.add (r["method"].asString());
    EXPECT_EQ (methods.joinIntoString (" "), "GET HEAD PUT POST");
    const auto recordedPut = control ("GET", "/_control/requests?service=set-device-info");
    ASSERT_EQ (recordedPut.size(), 1u);
    EXPECT_EQ (recordedPut[0]["body"].asString(), "{\"band_name\": \"probe\"}");
}

TEST_F (MemberServiceTest, UntrustedCertificateIsRefusedWithoutTheCatalogueCa)
{
    // The same catalogue without "cainfo": the service's own certificate is unknown.
    auto catalogue = parseJson (catalogueText());
    ASSERT_TRUE (catalogue.isMember ("cainfo"));
    catalogue.removeMember ("cainfo");
    useCatalogue (juce::String (catalogue.toStyledString()));

    HttpServers sd ("sd");
    auto* request = sendAndWait (sd.createRequest ("generate_pin"));
    EXPECT_TRUE (request->hasFailed());
    EXPECT_EQ (request->getStatus(), 0);
    EXPECT_EQ (request->getCurlResult(), (int) CURLE_PEER_FAILED_VERIFICATION) << request->getErrorText();
    EXPECT_TRUE (request->getErrorText().containsIgnoreCase ("certificate")) << request->getErrorText();
    // Refused before anything was sent: the service saw no request.
    EXPECT_EQ (control ("GET", "/_control/requests?service=generate_pin").size(), 0u);
}
