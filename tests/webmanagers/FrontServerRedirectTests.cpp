// A front server between the program and the member service sends each call on with a
// redirect. Every request of the catalogue carries the host's credentials (and many a PIN, a
// token or a body): sent on to another origin it fails there, nothing of it arrives, and the
// log names both origins; sent on within its origin it is followed as before.

#include "TorvaneTestSupport.h"
#include "WebTestSupport.h"
#include "web/HttpRequestHandle.h"
#include "web/HttpSettings.h"
#include "web/WebServices.h"

namespace Linkora::Test
{
namespace
{
/** Every request variable the catalogue's addresses take, with values the service may refuse:
    the redirect comes before anything is looked at. */
Json::Value anyVariables()
{
    return json (R"({"din": "0123456789ABCDEF", "udi": "udi-1", "access-token": "front-access-token-1",
                    "refresh-token": "front-refresh-token-1", "pin": "325355", "event-id": "1", "challenge-id": "ch-1",
                    "DDMMYY": "010124", "start-time": "0", "end-time": "1"})");
}

struct CatalogueCall
{
    juce::String group, service;
};

/** Every service of both groups of the catalogue. */
std::vector<CatalogueCall> everyService()
{
    std::vector<CatalogueCall> calls;
    for (const char* group : { "tv", "sd" })
    {
        const HttpServers servers (group);
        for (const auto& name : servers.getGroup().getMemberNames())
            if (servers.getGroup()[name].isObject() && servers.getGroup()[name]["url"].isString())
                calls.push_back ({ group, juce::String (name) });
    }
    return calls;
}

class FrontServerRedirectTest : public MemberServiceTest
{
protected:
    void SetUp() override
    {
        MemberServiceTest::SetUp();
        base = juce::String (service().control ("GET", "/_control/health")["base"].asString());
        ASSERT_TRUE (base.startsWith ("https://127.0.0.1:")) << base;
        // Another origin that the service's certificate names: its own listener under another host name.
        elsewhere = base.replace ("127.0.0.1", "localhost");
    }

    /** The catalogue's request for the call, with the body and PIN header the program gives
        such calls, sent and waited for. */
    HttpRequestHandle send (const CatalogueCall& call)
    {
        auto request = HttpServers (call.group).createRequest (call.service, anyVariables());
        EXPECT_TRUE (request) << call.service;
        if (! request)
            return request;
        const bool withBody = request->getMethod() == HttpMethod::POST || request->getMethod() == HttpMethod::PUT;
        if (call.group == "sd")
        {
            // As the watch's upload goes: its PIN as a header, its run as a form.
            request->setHeader ("pin", "325355");
            if (withBody)
            {
                request->addRunXmlPart ("<run/>");
                const char gps[] = { 1, 2, 3 };
                request->addBinaryPart (gps, sizeof (gps), "rawGpsData");
            }
        }
        else if (withBody)
            request->setPayload ("{\"steps\": 10}");
        request->send();
        EXPECT_TRUE (waitForDone (*request, 20000)) << call.service;
        return request;
    }

    /** The clear lines of the test log written since `from` that hold `text`. */
    static juce::StringArray loggedSince (juce::int64 from, const juce::String& text)
    {
        juce::StringArray lines;
        lines.addLines (getTestLogFile().loadFileAsString().substring ((int) from));
        juce::StringArray found;
        for (const auto& line : lines)
            if (line.contains (text))
                found.add (line);
        return found;
    }

    juce::String base, elsewhere;
};
} // namespace

TEST_F (FrontServerRedirectTest, NoCatalogueRequestIsSentOnToAnotherOrigin)
{
    const auto from = HttpSettings::getUrlOrigin (base), to = HttpSettings::getUrlOrigin (elsewhere);
    Json::Value fault (Json::objectValue);
    fault["location"] = (elsewhere + "/landed").toStdString();
    service().setFault ("*", fault);
    for (const auto& call : everyService())
    {
        SCOPED_TRACE (call.service);
        const auto logged = getTestLogFile().getSize();
        const auto request = send (call);
        ASSERT_TRUE (request && request->isDone());
        EXPECT_TRUE (request->hasFailed());
        EXPECT_TRUE (request->hasTransferFailed());
        EXPECT_TRUE (request->getErrorText().contains ("redirect refused")) << request->getErrorText();
        const auto lines = loggedSince (logged, "[RedirectCheck");
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (from) && lines[0].contains (to)) << lines[0];
    }
    const auto landed = service().control ("GET", "/_control/requests?path=/landed");
    ASSERT_TRUE (landed.isArray());
    EXPECT_EQ (landed.size(), 0u) << landed.toStyledString();
}

TEST_F (FrontServerRedirectTest, ARedirectWithinTheOriginIsFollowed)
{
    for (const auto& call : everyService())
    {
        SCOPED_TRACE (call.service);
        // Sent on once to the very address it came to, which then answers as usual.
        const auto url = HttpServers (call.group).createRequest (call.service, anyVariables())->getUrl();
        Json::Value fault (Json::objectValue);
        fault["location"] = url;
        fault["count"] = 1;
        service().setFault (call.service, fault);
        const auto request = send (call);
        ASSERT_TRUE (request && request->isDone());
        EXPECT_FALSE (request->hasTransferFailed()) << request->getErrorText();
        const auto arrived = service().requests (call.service);
        ASSERT_EQ (arrived.size(), 2u);
        EXPECT_EQ (arrived[1]["body"], arrived[0]["body"]);
        EXPECT_EQ (arrived[1]["headers"]["pin"], arrived[0]["headers"]["pin"]);
    }
}

TEST_F (FrontServerRedirectTest, AnUploadSentOnToAnotherOriginIsToldAsAFailedConnection)
{
    TorvaneWebManager manager;
    setUpBand (service(), manager);
    Json::Value fault (Json::objectValue);
    fault["location"] = (elsewhere + "/landed").toStdString();
    service().setFault ("sync", fault);
    SyncAnswer answer;
    bool ok = true;
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.syncActivityProtoThread ("{\"steps\": 10}", answer, ok); }); });
    EXPECT_FALSE (ok);
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 0) << "the window says the service could not be reached";
    EXPECT_EQ (thrown.serviceId, (int) TorvaneServiceId::sync);
}
} // namespace Linkora::Test
