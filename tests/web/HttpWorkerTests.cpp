// The worker against the local echo server, over HTTP and HTTPS.

#include "ProgramLog.h"
#include "WebFixtures.h"
#include "web/HttpThread.h"
#include "web/WebPolling.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/TimeHelpers.h"
#include "platform/InjectedFaults.h"
#include "platform/ThreadStarts.h"

#include <curl/curl.h>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <malloc.h>
#include <new>
#include <stdexcept>
#include <thread>

using namespace Linkora;
using namespace Linkora::Test;

namespace
{
// Drives the process-wide HTTP worker against the echo server on this machine. Most tests pass a
// request through make(), which leaves its handle with track(), send it, wait until it is done and
// compare what the server says it received with what was set. Others cancel requests, let download
// streams fail, and stop, restart or starve the worker; those that replace it use a fixture that
// puts a fresh one in its place. The worker is shared, so a cookie, a queued request or an armed
// fault left behind could change the tests that follow.
class HttpWorkerTest : public EchoServerTest
{
protected:
    HttpRequest* make (const juce::String& url, const HttpMethod& method = HttpMethod::GET, bool cookie = false)
    {
        return track (HttpRequestHandle::make (url, method, cookie));
    }
};
} // namespace

TEST_F (HttpWorkerTest, GetWithParamsAndHeadersOverHttp)
{
    auto* request = make (server->httpUrl ("/get/some path"));
    request->setParam ("a", "1");
    request->setParam ("b", "x y");
    request->setHeader ("X-Linkora", "yes");
    const auto echo = sendAndEcho (*request);
    // Asserted before the answer is looked at, so that a request that never ended is reported as
    // that and not as a row of wrong values.
    ASSERT_TRUE (request->isDone());
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (request->getStatus(), 200);
    EXPECT_EQ (echo["method"].asString(), "GET");
    EXPECT_EQ (echo["path"].asString(), "/get/some%20path");
    // The parameters keep the order in which they were set, and the space in a value arrives as
    // %20, not as "+".
    EXPECT_EQ (echo["query"].asString(), "a=1&b=x%20y");
    EXPECT_EQ (echoedHeader (echo, "X-Linkora").joinIntoString ("|"), "yes");
    EXPECT_EQ (request->getEffectiveUrl(), (server->httpUrl ("/get/some%20path") + "?a=1&b=x%20y").toStdString());
}

TEST_F (HttpWorkerTest, ParamsAfterAnExistingQuery)
{
    auto* request = make (server->httpUrl ("/q?z=0"));
    request->setParam ("a", "1");
    request->setParam ("b", "2");
    const auto echo = sendAndEcho (*request);
    // An address that already has a query gets its parameters after "&" instead of a second
    // question mark, and its own z=0 stays first.
    EXPECT_EQ (echo["query"].asString(), "z=0&a=1&b=2");
}

TEST_F (HttpWorkerTest, GetOverHttpsWithTrustedCertificate)
{
    auto* request = make (server->httpsUrl ("/secure"));
    const auto echo = sendAndEcho (*request);
    ASSERT_TRUE (request->isDone());
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (echo["path"].asString(), "/secure");
}

TEST_F (HttpWorkerTest, UntrustedCertificateIsRefused)
{
    Tls::setCatalogueCaFile ({});   // the system store only: the test certificate is unknown
    auto* request = make (server->httpsUrl ("/secure"));
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_TRUE (request->hasFailed());
    // The certificate is refused during the handshake, before any HTTP answer, so there is no
    // status: 0 together with a curl result tells this from an answer such as 404, where the
    // transfer itself worked.
    EXPECT_EQ (request->getStatus(), 0);
    EXPECT_EQ (request->getCurlResult(), (int) CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_TRUE (request->getErrorText().containsIgnoreCase ("certificate")) << request->getErrorText();
}

TEST_F (HttpWorkerTest, WrongHostNameIsRefusedEvenWhenTrusted)
{
    auto* request = make ("https://127.0.0.1:" + juce::String (server->wrongNamePort) + "/x");
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_TRUE (request->hasFailed());
    EXPECT_EQ (request->getCurlResult(), (int) CURLE_PEER_FAILED_VERIFICATION);
    // An unknown issuer and a wrong name end in the same curl result, so only the text can tell
    // them apart. Either the address or the word "name" will do, as the wording belongs to the TLS
    // library.
    EXPECT_TRUE (request->getErrorText().containsIgnoreCase ("127.0.0.1")
                 || request->getErrorText().containsIgnoreCase ("name"))
        << request->getErrorText();
}

TEST_F (HttpWorkerTest, PutSendsJsonPayloadWithLength)
{
    for (const auto& url : { server->httpUrl ("/put"), server->httpsUrl ("/put") })
    {
        auto* request = make (url, HttpMethod::PUT);
        request->setHeader ("Content-Type", "application/json");
        request->setPayload ("{\"goal\": 10000}");
        const auto echo = sendAndEcho (*request);
        EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
        EXPECT_EQ (echo["method"].asString(), "PUT");
        EXPECT_EQ (echo["body"].asString(), "{\"goal\": 10000}");
        // The payload has 15 bytes: 2 braces, 6 for the quoted goal, a colon, a space and 5
        // digits. As the length is known beforehand, the body must not go out chunked, which the
        // check of Transfer-Encoding below confirms.
        EXPECT_EQ (echoedHeader (echo, "Content-Length").joinIntoString (""), "15");
        EXPECT_EQ (echoedHeader (echo, "Content-Type").joinIntoString (""), "application/json");
        EXPECT_TRUE (echoedHeader (echo, "Transfer-Encoding").isEmpty());
    }
}

TEST_F (HttpWorkerTest, PostJsonPayload)
{
    auto* request = make (server->httpsUrl ("/post"), HttpMethod::POST);
    request->setHeader ("Content-Type", "application/json");
    request->setPayload ("{\"a\": [1, 2, 3]}");
    const auto echo = sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (echo["method"].asString(), "POST");
    EXPECT_EQ (echo["body"].asString(), "{\"a\": [1, 2, 3]}");
}

TEST_F (HttpWorkerTest, PostWithPinBodySendsOnlyThePin)
{
    auto* request = make (server->httpUrl ("/pin"), HttpMethod::POST);
    // Set on purpose before the PIN: when a request has both, the PIN body replaces the payload,
    // and nothing of the payload may reach the server.
    request->setPayload ("ignored");
    request->setPinBody ("1234");
    const auto echo = sendAndEcho (*request);
    EXPECT_EQ (echo["body"].asString(), "pin=1234");
}

TEST_F (HttpWorkerTest, EmptyPostHasZeroLength)
{
    auto* request = make (server->httpUrl ("/empty"), HttpMethod::POST);
    const auto echo = sendAndEcho (*request);
    EXPECT_EQ (echo["method"].asString(), "POST");
    EXPECT_EQ (echo["body_length"].asInt(), 0);
    // A POST with nothing to send still has to declare its length as 0; without it the server
    // could not tell from the headers whether a body was meant to follow.
    EXPECT_EQ (echoedHeader (echo, "Content-Length").joinIntoString (""), "0");
}

TEST_F (HttpWorkerTest, MultipartForm)
{
    auto* request = make (server->httpUrl ("/upload"), HttpMethod::POST);
    request->addRunXmlPart ("<run/>");
    request->addMetadataPart ("meta=1");
    // The zero in second place shows that a binary part is sent by its length and not as a C
    // string, which would end after "B".
    const char binary[] = { 'B', 0, 1, 2, 'E' };
    request->addBinaryPart (binary, sizeof (binary), "dump");
    const auto echo = sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_TRUE (echoedHeader (echo, "Content-Type").joinIntoString ("").startsWith ("multipart/form-data; boundary="));
    const auto body = echo["body"].asString();   // Latin-1 bytes as text (small bytes stay single)
    const auto has = [&body] (const std::string& text) { return body.find (text) != std::string::npos; };
    // The searched text runs from the part's headers across the blank line into its content, so it
    // also proves that nothing stands between the two. The file name is made of the part's name
    // and an ending.
    EXPECT_TRUE (has ("Content-Disposition: form-data; name=\"runXML\"; filename=\"runXML.txt\"\r\nContent-Type: text/plain\r\n\r\n<run/>")) << body;
    EXPECT_TRUE (has ("Content-Disposition: form-data; name=\"metadata\"; filename=\"metadata.txt\"\r\nContent-Type: text/plain\r\n\r\nmeta=1")) << body;
    EXPECT_TRUE (has ("Content-Disposition: form-data; name=\"dump\"; filename=\"dump.bin\"\r\nContent-Type: application/octet-stream")) << body;
    const auto& raw = body;
    // The literal is split before "E" because E is a hex digit and "\x02E" would be read as one
    // escape. The length of 5 is given since a std::string made from the literal alone would stop
    // at the zero.
    EXPECT_NE (raw.find (std::string ("B\0\x01\x02" "E", 5)), std::string::npos);
}

TEST_F (HttpWorkerTest, HeadAndGetNeverSendABody)
{
    auto* head = make (server->httpUrl ("/head"), HttpMethod::HEAD);
    head->setPayload ("body that must not go");
    head->send();
    ASSERT_TRUE (waitForDone (*head));
    EXPECT_FALSE (head->hasFailed()) << head->getErrorText();
    // The answer to a HEAD has no body that could hold the echo, so the server's view of the
    // method is read from a response header.
    EXPECT_EQ (head->getResponseHeader ("X-Echo-Method"), "HEAD");
    EXPECT_EQ (head->getResponseSize(), 0);

    auto* get = make (server->httpUrl ("/get"));
    // Both kinds of body are set, and a GET has to ignore both: the server must count 0 bytes.
    get->setPayload ("body that must not go");
    get->setPinBody ("1");
    const auto echo = sendAndEcho (*get);
    EXPECT_EQ (echo["method"].asString(), "GET");
    EXPECT_EQ (echo["body_length"].asInt(), 0);
}

TEST_F (HttpWorkerTest, BasicCredentials)
{
    auto* request = make (server->httpsUrl ("/auth"));
    // The user name contains a colon, the very character that joins name and password in this
    // header; it has to go through unchanged, so the text that is encoded is "user:name:pa ss".
    request->setCredentials ("user:name", "pa ss");
    const auto echo = sendAndEcho (*request);
    EXPECT_EQ (echoedHeader (echo, "Authorization").joinIntoString (""), "Basic " + base64 ("user:name:pa ss"));
}

TEST_F (HttpWorkerTest, EveryTwoHundredIsSuccess)
{
    // 204 is among them because it comes without a body: an empty answer is no failure.
    for (int code : { 200, 201, 202, 204 })
    {
        auto* request = make (server->httpUrl ("/status/" + juce::String (code)), HttpMethod::POST);
        request->send();
        ASSERT_TRUE (waitForDone (*request));
        EXPECT_FALSE (request->hasFailed()) << code;
        EXPECT_EQ (request->getStatus(), code);
    }
    for (int code : { 302, 404, 500 })
    {
        auto* request = make (server->httpUrl ("/status/" + juce::String (code)));
        request->send();
        ASSERT_TRUE (waitForDone (*request));
        // hasFailed() also covers an answer that arrived in full but whose status is not in the
        // two hundreds. The status stays readable then, unlike after a broken transfer, which
        // leaves 0.
        EXPECT_TRUE (request->hasFailed()) << code;
        EXPECT_EQ (request->getStatus(), code);
    }
}

TEST_F (HttpWorkerTest, RedirectIsFollowedAndHeadersReadFromTheFinalAnswer)
{
    auto* request = make (server->httpUrl ("/redirect?to=/lastmodified"));
    const auto echo = sendAndEcho (*request);
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (echo["path"].asString(), "/lastmodified");
    EXPECT_EQ (request->getResponseHeader ("X-Echo-Path"), "/lastmodified");
    EXPECT_EQ (request->getResponseHeader ("Last-Modified"), "Wed, 21 Oct 2015 07:28:00 GMT");
    EXPECT_TRUE (request->getResponseHeader ("Content").isEmpty());   // no prefix matches
    EXPECT_EQ (request->getResponseHeader ("content-type"), "application/json");
    // The raw headers keep the whole chain of answers, the 302 included, while getResponseHeader()
    // reads from the last answer alone; otherwise X-Echo-Path above could be that of the redirect.
    EXPECT_TRUE (request->getRawResponseHeaders().contains ("302"));
}

TEST_F (HttpWorkerTest, ARedirectNeverLeavesHttpsForPlainHttp)
{
    // Each hop starts on one server of the echo pair and is sent on to the other (or the same).
    struct Case
    {
        const char* name;
        bool fromHttps, toHttps, followed;
    };
    // Of the four pairs only the one that would give up encryption on the way is refused; the step
    // up to HTTPS and the two that keep their scheme are followed.
    const Case cases[] = {
        { "https to http", true, false, false },
        { "https to https", true, true, true },
        { "http to https", false, true, true },
        { "http to http", false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = c.toHttps ? server->httpsUrl ("/landed") : server->httpUrl ("/landed");
        // The target is an address inside a query, so its own delimiters are escaped. The request
        // leaves these sequences alone instead of encoding their percent signs a second time.
        const auto start = "/redirect?to=" + juce::URL::addEscapeChars (target, true);
        auto* request = make (c.fromHttps ? server->httpsUrl (start) : server->httpUrl (start));
        const auto echo = sendAndEcho (*request);
        ASSERT_TRUE (request->isDone());
        EXPECT_EQ (request->hasFailed(), ! c.followed) << request->getErrorText();
        EXPECT_EQ (echo["path"].asString(), c.followed ? "/landed" : "");
        if (! c.followed)
        {
            // This result means that libcurl was not allowed the scheme of the next hop. The
            // transfer ends before the plain server is asked, so there is no echoed path either.
            EXPECT_EQ (request->getCurlResult(), (int) CURLE_UNSUPPORTED_PROTOCOL) << request->getErrorText();
        }
    }
}

TEST_F (HttpWorkerTest, APlainHttpTransferFromThisMachineIsSentOnOnlyToThisMachineOrHttps)
{
    // "[::ffff:127.0.0.1]" reaches the echo server, but is not this machine by the source
    // rule: a transfer that follows it has left the rule behind.
    const auto port = juce::String (server->httpPort);
    const juce::String elsewhere = "http://[::ffff:127.0.0.1]:" + port + "/landed";
    const auto via = [] (const juce::String& hop, const juce::String& target) {
        return hop + "/redirect?to=" + juce::URL::addEscapeChars (target, true);
    };
    struct Case
    {
        const char* name;
        juce::String start;
        bool followed;
    };
    const Case cases[] = {
        { "to another host", via (server->httpUrl (""), elsewhere), false },
        { "to another host, scheme-relative", via (server->httpUrl (""), "//[::ffff:127.0.0.1]:" + port + "/landed"), false },
        { "to another host at the second hop", via (server->httpUrl (""), via ("http://localhost:" + port, elsewhere)), false },
        { "to localhost", via (server->httpUrl (""), "http://localhost:" + port + "/landed"), true },
        { "to https", via (server->httpUrl (""), server->httpsUrl ("/landed")), true },
        // The rule binds only what began under it.
        { "from another host", via ("http://[::ffff:127.0.0.1]:" + port, server->httpUrl ("/landed")), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* request = make (c.start);
        const auto echo = sendAndEcho (*request);
        ASSERT_TRUE (request->isDone());
        EXPECT_EQ (request->hasFailed(), ! c.followed) << request->getErrorText();
        EXPECT_EQ (echo["path"].asString(), c.followed ? "/landed" : "");
        if (! c.followed)
        {
            EXPECT_TRUE (request->getErrorText().contains ("redirect refused")) << request->getErrorText();
        }
    }
}

TEST_F (HttpWorkerTest, ARequestThatCarriesACredentialOrABodyIsSentOnOnlyWithinItsOrigin)
{
    struct Case
    {
        const char* name;
        // A reference, so the table points at the shared HttpMethod constants and makes no copies
        // of them.
        const HttpMethod& method;
        std::function<void (HttpRequest&)> fill;
        // True when the request carries something that must not reach another origin. A token in
        // the query and a body of any kind count as much as the well-known headers do, while a
        // harmless header such as Accept does not bind the request.
        bool keepsItsOrigin;
    };
    const Case cases[] = {
        { "a PIN header", HttpMethod::POST, [] (HttpRequest& r) { r.setHeader ("pin", "325355"); }, true },
        { "an authorization header", HttpMethod::GET, [] (HttpRequest& r) { r.setHeader ("Authorization", "Bearer a1b2c3d4e5f6g7h8"); }, true },
        { "a cookie header", HttpMethod::GET, [] (HttpRequest& r) { r.setHeader ("Cookie", "SID=abc123"); }, true },
        { "a user and password", HttpMethod::GET, [] (HttpRequest& r) { r.setCredentials ("user", "secret"); }, true },
        { "a token in the query", HttpMethod::GET, [] (HttpRequest& r) { r.setParam ("access_token", "tok-1234567890"); }, true },
        { "a PIN body", HttpMethod::POST, [] (HttpRequest& r) { r.setPinBody ("1234"); }, true },
        { "a payload", HttpMethod::PUT, [] (HttpRequest& r) { r.setPayload ("{\"steps\": 10}"); }, true },
        { "a form", HttpMethod::POST, [] (HttpRequest& r) { r.addRunXmlPart ("<run/>"); }, true },
        { "nothing", HttpMethod::GET, [] (HttpRequest& r) { r.setHeader ("Accept", "application/json"); }, false },
    };
    // The lambda captures nothing and can still use the server, which is therefore no member of
    // the single test object but shared between tests.
    const auto via = [] (const juce::String& target) { return server->httpUrl ("/redirect?to=" + juce::URL::addEscapeChars (target, true)); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same request is first redirected within its origin and has to arrive. Without this
        // half, the refusal below could just as well come from a redirect that never works.
        auto* within = make (via ("/landed"), c.method);
        c.fill (*within);
        EXPECT_EQ (sendAndEcho (*within)["path"].asString(), "/landed") << within->getErrorText();

        auto* elsewhere = make (via (server->elsewhereUrl ("/landed")), c.method);
        c.fill (*elsewhere);
        const auto echo = sendAndEcho (*elsewhere);
        ASSERT_TRUE (elsewhere->isDone());
        EXPECT_EQ (elsewhere->hasFailed(), c.keepsItsOrigin) << elsewhere->getErrorText();
        EXPECT_EQ (echo["path"].asString(), c.keepsItsOrigin ? "" : "/landed");
        if (c.keepsItsOrigin)
        {
            // The refusal counts as a failed transfer, not as an answer with a bad status, and its
            // text has to name both the origin that was left and the one that was refused.
            EXPECT_TRUE (elsewhere->hasTransferFailed());
            const auto from = "http://127.0.0.1:" + juce::String (server->httpPort);
            const auto to = "http://127.0.0.2:" + juce::String (server->elsewherePort);
            EXPECT_TRUE (elsewhere->getErrorText().contains ("redirect refused") && elsewhere->getErrorText().contains (from)
                         && elsewhere->getErrorText().contains (to))
                << elsewhere->getErrorText();
        }
    }
}

TEST_F (HttpWorkerTest, CookieRule)
{
    // The cookie is held by the shared worker and not by a request, so one learned in an earlier
    // test has to go first.
    HttpThread::getInstance()->resetCookie();
    // The last argument lets a request take part in the cookie: it sends the one the worker holds
    // and may replace it by the one in its answer.
    auto* learn = make (server->httpUrl ("/setcookie/SID/abc123"), HttpMethod::GET, true);
    sendAndEcho (*learn);
    ASSERT_TRUE (learn->isDone());

    auto* withCookie = make (server->httpUrl ("/echo"), HttpMethod::GET, true);
    auto echo = sendAndEcho (*withCookie);
    EXPECT_EQ (echoedHeader (echo, "cookie").joinIntoString ("|"), "SID=abc123");

    // Requests without the flag neither send nor change the cookie.
    auto* plain = make (server->httpUrl ("/setcookie/OTHER/zzz"));
    echo = sendAndEcho (*plain);
    EXPECT_TRUE (echoedHeader (echo, "cookie").isEmpty());
    auto* again = make (server->httpUrl ("/echo"), HttpMethod::GET, true);
    echo = sendAndEcho (*again);
    EXPECT_EQ (echoedHeader (echo, "cookie").joinIntoString ("|"), "SID=abc123");

    // A new device: the next transfer starts without a cookie.
    resetWebSession();
    auto* fresh = make (server->httpUrl ("/echo"), HttpMethod::GET, true);
    echo = sendAndEcho (*fresh);
    EXPECT_TRUE (echoedHeader (echo, "cookie").isEmpty());
}

TEST_F (HttpWorkerTest, AddRequestTwiceQueuesOnce)
{
    auto* request = make (server->httpUrl ("/delay/300"));
    request->send();
    // send() has already queued the request, so this second call has to recognise it by its
    // pointer; the delayed answer keeps it in the worker's hands meanwhile.
    HttpThread::getInstance()->addRequest (request);
    // An upper bound and not an exact count, because the worker runs alongside and may be through
    // with the request by now.
    EXPECT_LE (HttpThread::getInstance()->getQueueSize(), 1);
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_FALSE (request->hasFailed());
}

// How often the worker thread has gone to sleep and been woken, as the kernel counts it.
static long workerWakeUps()
{
    // Linux shows each thread of this process as a folder here, with the thread's name in "comm".
    // The name ends in a line break there, which has to be trimmed before the comparison.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != "HttpThread")
            continue;
        juce::StringArray lines;
        task.getChildFile ("status").readLines (lines);
        for (const auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    // Reached when no thread has the name or its status lacks the line. A real count is not
    // negative, so -1 cannot be mistaken for one.
    return -1;
}

// With nothing queued the worker sleeps until a request wakes it (an idle program is not
// woken twenty times a second), and a request sent after a long sleep is served at once.
TEST_F (HttpWorkerTest, AnIdleWorkerSleepsUntilARequestArrives)
{
    auto* first = make (server->httpUrl ("/get?n=1"));
    first->send();
    ASSERT_TRUE (waitForDone (*first));
    // A request can be done while the worker still has it in its queue, so the loop gives the
    // queue up to 400 times 5 ms, two seconds, to become empty before the counting starts.
    for (int i = 0; i < 400 && HttpThread::getInstance()->getQueueSize() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    std::this_thread::sleep_for (std::chrono::milliseconds (100));   // the last pass reaches its wait

    const long before = workerWakeUps();
    ASSERT_GE (before, 0) << "no thread named HttpThread";
    std::this_thread::sleep_for (std::chrono::milliseconds (600));
    // A worker that looked twenty times a second would go to sleep about 12 times in these 600 ms.
    // The allowance of 2 leaves room for a stray wake-up without hiding such a rhythm.
    EXPECT_LE (workerWakeUps() - before, 2) << "the idle worker woke by itself";

    auto* second = make (server->httpUrl ("/get?n=2"));
    second->send();
    ASSERT_TRUE (waitForDone (*second, 5000));
    EXPECT_FALSE (second->hasFailed()) << second->getErrorText();
}

TEST_F (HttpWorkerTest, CancelQueuedAndRunningRequests)
{
    auto* worker = HttpThread::getInstance();
    // Running: give it time to start, then cancel; the worker destroys it.
    auto running = HttpRequestHandle::make (server->httpUrl ("/delay/10000"), HttpMethod::GET, false);
    running->send();
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    // The clock starts before the first cancel and covers both requests. Each answer is delayed by
    // ten seconds, so a queue that is empty within one second shows that neither was waited for.
    const auto start = juce::Time::getMillisecondCounter();
    running.reset();
    // Queued: cancelled at once after send.
    auto queued = HttpRequestHandle::make (server->httpUrl ("/delay/10000"), HttpMethod::GET, false);
    queued->send();
    queued.reset();
    // The loop gives up after two seconds, so a worker that never lets go of a request fails the
    // checks below instead of hanging the test.
    while (worker->getQueueSize() > 0 && juce::Time::getMillisecondCounter() - start < 2000)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_EQ (worker->getQueueSize(), 0);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
}

TEST_F (HttpWorkerTest, CancelOfFinishedRequestDestroysItAtOnce)
{
    auto request = HttpRequestHandle::make (server->httpUrl ("/x"), HttpMethod::GET, false);
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    request.reset();   // ASan/TSan builds check the release
}

namespace
{
/** A download stream that releases its request from the worker while the body comes in
    (the worker's queue lock is recursive), or refuses every byte. */
class HookedStream : public juce::MemoryOutputStream
{
public:
    /** Hands the request over, to be released at the first write (before it is sent). */
    void cancelOnWrite (HttpRequestHandle request)
    {
        // The handle is stored before the flag is raised: write() runs on the worker's thread and
        // touches the handle only once it has seen the flag, whose atomic store also makes the
        // handle visible there.
        m_request = std::move (request);
        m_armed = true;
    }

    bool isArmed() const noexcept { return m_armed.load(); }

    bool write (const void* data, size_t byteCount) override
    {
        // Returning false without storing anything is how a stream says that it took no byte.
        if (refuse)
            return false;
        if (raise)
            raise();
        // exchange() lets a single write see the raised flag, so the request is released once
        // however many pieces the body comes in. The lowered flag also tells the test that the
        // body has arrived.
        if (m_armed.exchange (false))
            m_request.reset();
        // The bytes are stored even after the release, so a cancelled transfer ends by its
        // cancellation and not by a write error from this stream.
        return juce::MemoryOutputStream::write (data, byteCount);
    }

    // To be set before the request is sent, since write() reads it on the worker's thread without
    // a lock; the same holds for the function below.
    bool refuse = false;
    /** Called at each write: throws what a failing stream throws. */
    std::function<void()> raise;

private:
    HttpRequestHandle m_request;
    std::atomic<bool> m_armed { false };
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers by these macros, Clang through __has_feature. That query stands in
// an #if of its own, because a preprocessor that does not know it could not even parse it within
// the outer condition.
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif
#else
constexpr bool underSanitizer = false;
#endif

/** The heap in use as glibc's allocator counts it (blind to a sanitizer's allocator). */
size_t heapInUse()
{
    // The first field counts what is in use inside the heap's arenas, the second what was mapped
    // separately from the system. Both are needed: glibc maps large blocks, so a payload of 64 MB
    // would not show in the first one.
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/** A request holding a large payload, whose release shows in heapInUse. */
HttpRequestHandle newBallastedRequest (const juce::String& url, size_t ballast, juce::OutputStream* stream = nullptr)
{
    auto request = HttpRequestHandle::make (url, HttpMethod::GET, false, stream);
    const std::vector<char> bytes (ballast, 'b');
    // A GET never sends its payload, so here it is nothing but weight. The local vector is gone
    // when this function returns, and what then remains on the heap is what the request itself
    // holds.
    request->appendPayload (bytes.data(), bytes.size());
    return request;
}
} // namespace

TEST_F (HttpWorkerTest, RequestCancelledAsItsTransferEndsIsDestroyed)
{
    // Cancelled during the write of a tiny body, the transfer ends in the same pass: the
    // worker must destroy the request (its 64 MB payload shows whether it is still held).
    if (underSanitizer)
        GTEST_SKIP() << "mallinfo2 cannot see the sanitizer's allocator; LeakSanitizer checks the release instead";
    auto* worker = HttpThread::getInstance();
    constexpr size_t ballast = 64 * 1024 * 1024;
    for (int round = 0; round < 3; ++round)
    {
        // The stream has to outlive the transfer that writes into it, one more reason why the
        // round waits for the worker's queue to empty before it ends.
        HookedStream stream;
        const auto before = heapInUse();
        auto request = newBallastedRequest (server->httpUrl ("/bytes/10"), ballast, &stream);
        // The handle moves into the stream on the next line, so a plain reference is kept to send
        // through. It must not be used after send(): from then on the worker may destroy the
        // request at any moment.
        auto& sent = *request;
        stream.cancelOnWrite (std::move (request));
        sent.send();
        const auto start = juce::Time::getMillisecondCounter();
        // The flag alone is not enough: it falls during the write, while the worker still has the
        // request. Only when the queue is empty too can the heap be measured.
        while ((stream.isArmed() || worker->getQueueSize() > 0) && juce::Time::getMillisecondCounter() - start < 10000)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ASSERT_FALSE (stream.isArmed()) << "the body never arrived";
        ASSERT_EQ (worker->getQueueSize(), 0);
        const auto after = heapInUse();
        // Half the ballast separates the two outcomes clearly: a request still held leaves about
        // 64 MB more than before, a destroyed one next to nothing, and the line between them lies
        // at 32 MB.
        EXPECT_LT (after, before + ballast / 2) << "round " << round << ": the cancelled request was not destroyed";
    }
}

TEST_F (HttpWorkerTest, DownloadStreamThatRefusesBytesFailsTheTransfer)
{
    HookedStream stream;
    stream.refuse = true;
    auto* request = track (HttpRequestHandle::make (server->httpUrl ("/bytes/50000"), HttpMethod::GET, false, &stream));
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_TRUE (request->hasFailed());
    // libcurl reports this when its write callback takes fewer bytes than it was offered, so the
    // stream's refusal has to be passed on to it and not swallowed.
    EXPECT_EQ (request->getCurlResult(), (int) CURLE_WRITE_ERROR);
    EXPECT_EQ (stream.getDataSize(), 0u);
}

TEST_F (HttpWorkerTest, AnExceptionInATransferFailsThatRequestAloneAndTheWorkerGoesOn)
{
    // Thrown in the write callback, inside libcurl's own C code: it must not unwind through
    // it, and it must not end the worker.
    const struct
    {
        const char* what;
        std::function<void()> raise;
        // A standard exception puts its own text in front, and memory running out has fixed words.
        // The thrown 42 is no std::exception and has no text to give, so only a handler for
        // everything can stop it and the reason stays general.
        const char* reason;
    } cases[] = {
        { "an exception", [] { throw std::runtime_error ("the disk is on fire"); }, "the disk is on fire while the answer arrived" },
        { "memory running out", [] { throw std::bad_alloc(); }, "memory ran out while the answer arrived" },
        { "anything else", [] { throw 42; }, "an exception while the answer arrived" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Sent first and held back by the server for 300 ms, so that it is most likely in flight
        // while the exception is thrown in the transfer beside it.
        auto* neighbour = make (server->httpUrl ("/delay/300"));
        HookedStream stream;
        stream.raise = c.raise;
        auto* failing = track (HttpRequestHandle::make (server->httpUrl ("/bytes/50000"), HttpMethod::GET, false, &stream));
        neighbour->send();
        failing->send();
        ASSERT_TRUE (waitForDone (*failing));
        EXPECT_TRUE (failing->hasFailed());
        // The same curl result as for a stream that refuses its bytes; only the error text tells
        // the two apart.
        EXPECT_EQ (failing->getCurlResult(), (int) CURLE_WRITE_ERROR);
        EXPECT_TRUE (failing->getErrorText().contains (c.reason)) << failing->getErrorText();
        // The transfer beside it and the next one are served as ever.
        ASSERT_TRUE (waitForDone (*neighbour));
        EXPECT_FALSE (neighbour->hasFailed()) << neighbour->getErrorText();
        auto* next = make (server->httpUrl ("/bytes/10"));
        next->send();
        ASSERT_TRUE (waitForDone (*next));
        EXPECT_FALSE (next->hasFailed()) << next->getErrorText();
    }
    EXPECT_TRUE (HttpThread::getInstance()->isThreadRunning());
}

TEST_F (HttpWorkerTest, ConnectTimeOutFromTheOptions)
{
    ScopedIntOption timeout ("connect-timeout", 1);
    auto* request = make ("http://127.0.0.1:" + juce::String (server->blackholePort) + "/");
    const auto start = juce::Time::getMillisecondCounter();
    request->send();
    ASSERT_TRUE (waitForDone (*request, 15000));
    EXPECT_TRUE (request->hasFailed());
    EXPECT_EQ (request->getStatus(), 0);
    EXPECT_EQ (request->getCurlResult(), (int) CURLE_OPERATION_TIMEDOUT) << request->getErrorText();
    // With the option at 1 the request has to give up well before five seconds. The wait above
    // allows fifteen, so a time-out that ignored the option is caught here by the clock.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
}

TEST_F (HttpWorkerTest, LowSpeedTimeOutFromTheOptions)
{
    // The two options work together: a transfer slower than 100 bytes a second for one second is
    // ended. The connection stands and the first bytes arrive before the server holds the rest, so
    // a limit on connecting alone would never end this request.
    ScopedIntOption limit ("low-speed-limit", 100);
    ScopedIntOption time ("low-speed-timeout", 1);
    auto* request = make (server->httpUrl ("/stall"));
    const auto start = juce::Time::getMillisecondCounter();
    request->send();
    ASSERT_TRUE (waitForDone (*request, 15000));
    EXPECT_TRUE (request->hasFailed());
    EXPECT_EQ (request->getCurlResult(), (int) CURLE_OPERATION_TIMEDOUT) << request->getErrorText();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 6000u);
}

TEST_F (HttpWorkerTest, DroppedConnectionFails)
{
    auto* request = make (server->httpUrl ("/drop"));
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_TRUE (request->hasFailed());
    EXPECT_EQ (request->getStatus(), 0);
    // The connection was made but closed without a single byte of an answer. There was no status
    // line to read, hence the status 0 above.
    EXPECT_EQ (request->getCurlResult(), (int) CURLE_GOT_NOTHING);
}

TEST_F (HttpWorkerTest, DownloadStreamAndProgress)
{
    juce::MemoryOutputStream stream;
    auto* request = track (HttpRequestHandle::make (server->httpUrl ("/bytes/50000"), HttpMethod::GET, false, &stream));
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    EXPECT_FALSE (request->hasFailed());
    EXPECT_EQ (stream.getDataSize(), 50000u);
    // The size counts the bytes that went to the stream, while the body kept in memory stays
    // empty: a download is stored in one place, not in both.
    EXPECT_EQ (request->getResponseSize(), 50000);
    EXPECT_EQ (request->getResponseBody().getSize(), 0u);
    int received = 0, expected = 0;
    request->getProgress (received, expected);
    EXPECT_EQ (received, 50000);
    EXPECT_EQ (expected, 50000);
}

TEST_F (HttpWorkerTest, LastModifiedHeader)
{
    auto* request = make (server->httpUrl ("/lastmodified"));
    sendAndEcho (*request);
    EXPECT_EQ (request->getLastModified().toMilliseconds(),
               parseHttpDate ("Wed, 21 Oct 2015 07:28:00 GMT"));
}

TEST_F (HttpWorkerTest, HundredsOfRequestsAtOnce)
{
    constexpr int count = 300;
    std::vector<HttpRequest*> requests;
    for (int i = 0; i < count; ++i)
    {
        // One request in three goes over HTTPS and every second one is a POST with its own
        // payload. The delays of 0 to 6 ms vary, so the answers need not come in the order of
        // sending, and the number in each query shows an answer given to the wrong request.
        const bool secure = i % 3 == 0;
        auto path = "/delay/" + juce::String (i % 7) + "?i=" + juce::String (i);
        auto* request = make (secure ? server->httpsUrl (path) : server->httpUrl (path), i % 2 ? HttpMethod::POST : HttpMethod::GET);
        if (i % 2)
            request->setPayload (juce::String ("payload-") + juce::String (i));
        requests.push_back (request);
    }
    // Sent in a loop of their own, after all were built, so that as many as possible are under way
    // at the same time.
    for (auto* request : requests)
        request->send();
    for (int i = 0; i < count; ++i)
    {
        auto* request = requests[(size_t) i];
        ASSERT_TRUE (waitForDone (*request, 60000)) << i;
        EXPECT_FALSE (request->hasFailed()) << i << ": " << request->getErrorText();
        const auto echo = parseJson (request->getResponseText());
        EXPECT_EQ (echo["query"].asString(), "i=" + std::to_string (i));
        if (i % 2)
        {
            EXPECT_EQ (echo["body"].asString(), "payload-" + std::to_string (i));
        }
    }
}

TEST_F (HttpWorkerTest, PollingContract)
{
    auto request = HttpRequestHandle::make (server->httpUrl ("/delay/400"), HttpMethod::GET, true);
    request->send();
    int devices = 1;
    setDeviceCountProvider ([&devices] { return devices; });
    // pollRequest() takes the handle itself, as its result decides what becomes of it: the handle
    // is kept while the request waits and when it is done, and emptied when the request is
    // abandoned.
    EXPECT_EQ (pollRequest (request), PollResult::Waiting);
    while (pollRequest (request) == PollResult::Waiting)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    // A finished request stays with the caller, who reads the answer and then has to release it;
    // polling does not do that.
    ASSERT_NE (request.get(), nullptr);
    EXPECT_EQ (request->getStatus(), 200);
    releaseRequest (request);
    EXPECT_EQ (request.get(), nullptr);

    // The last device went: the waiting request is cancelled and forgotten.
    request = HttpRequestHandle::make (server->httpUrl ("/delay/5000"), HttpMethod::GET, true);
    request->send();
    EXPECT_EQ (pollRequest (request), PollResult::Waiting);
    devices = 0;
    // With the count at 0 a poll gives up a request that the server would still hold for seconds.
    // The caller finds its handle empty and must not read an answer from it.
    EXPECT_EQ (pollRequest (request), PollResult::Abandoned);
    EXPECT_EQ (request.get(), nullptr);
    // The provider refers to a local variable of this test, so it has to be taken out before the
    // test returns. Without a provider the count is -1, which differs from the 0 that abandons a
    // request.
    setDeviceCountProvider ({});
    EXPECT_EQ (getAttachedDeviceCount(), -1);
}

//==============================================================================
namespace
{
/** Collects what JUCE logs (it reports a thread killed by force there). */
class RecordingLogger : public juce::Logger
{
public:
    // JUCE has one current logger for the whole process. This one remembers the logger it replaces
    // and puts it back when destroyed, so nested ones have to end in the reverse order of their
    // creation.
    RecordingLogger() : m_previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (m_previous); }

    juce::String getText() const
    {
        // The lock is the one under which messages are appended, as they may come from the
        // worker's thread while the test reads.
        const juce::ScopedLock lock (m_lock);
        return m_text;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock lock (m_lock);
        m_text << message << "\n";
    }

    juce::Logger* m_previous;
    juce::CriticalSection m_lock;
    juce::String m_text;
};

/** Tests that stop or replace the process-wide worker; a fresh one runs afterwards. */
class HttpWorkerLifecycleTest : public HttpWorkerTest
{
protected:
    void TearDown() override
    {
        // The log is closed before the worker is replaced. The new worker is started here because
        // most other tests simply send a request and wait, and would wait in vain on one that was
        // created but never started.
        if (m_logOpen)
            closeLog();
        HttpThread::deleteInstance();
        HttpThread::getInstance()->startThread();
        HttpWorkerTest::TearDown();
    }

    /** Opens the program's log, in clear, in the test's data folder (closed by TearDown). */
    void openTestLog()
    {
        // A failed assertion returns from this method alone, so the flag below stays false and
        // TearDown does not close a log that was never opened.
        ASSERT_TRUE (openPlainLog (dataHome));
        m_logOpen = true;
    }

    /** The number of log lines that contain `text`. */
    int loggedLines (const juce::String& text) const { return loggedLinesWith (dataHome, text).size(); }

private:
    bool m_logOpen = false;
};
} // namespace

TEST_F (HttpWorkerLifecycleTest, WorkerThatNeverRanEndsItsQueueWhenDeleted)
{
    HttpThread::deleteInstance();
    auto* idle = HttpThread::getInstance();   // created, never started
    ASSERT_FALSE (idle->isThreadRunning());

    auto* waiting = make (server->httpUrl ("/never-sent"));
    // send() does not start a worker that has never been started: the request just stays queued,
    // which is what the count of 2 below relies on.
    waiting->send();
    constexpr size_t ballast = 64 * 1024 * 1024;
    // Measured after the waiting request was queued and before the ballasted one exists, so the
    // later comparison sees the weight of the cancelled request alone.
    const auto before = heapInUse();
    auto cancelled = newBallastedRequest (server->httpUrl ("/never-sent"), ballast);
    cancelled->send();
    cancelled.reset();   // queued: the worker owns its release
    // The cancelled request still counts: releasing its handle gave it up, but only the worker can
    // take it out of the queue, and this one has no thread to do so.
    EXPECT_EQ (idle->getQueueSize(), 2);

    HttpThread::deleteInstance();
    // The waiting request is answered, so its poller does not wait for ever...
    ASSERT_TRUE (waiting->isDone());
    EXPECT_TRUE (waiting->hasFailed());
    EXPECT_EQ (waiting->getStatus(), 0);
    EXPECT_TRUE (waiting->getErrorText().contains ("stopped")) << waiting->getErrorText();
    // ...and the cancelled one is destroyed (LeakSanitizer checks it under sanitizers).
    if (! underSanitizer)
    {
        // Deleting the worker has to free the 64 MB payload of the cancelled request; if that were
        // still held, the heap would stand about twice as far above the start as this limit
        // allows.
        EXPECT_LT (heapInUse(), before + ballast / 2) << "the cancelled request was not destroyed";
    }
}

TEST_F (HttpWorkerLifecycleTest, AWorkerThatEndedFailsWhatItHeldAndTheNextRequestStartsItAgain)
{
    auto* worker = HttpThread::getInstance();
    // An answer that sends its first bytes and then holds: once they are in, the worker holds
    // the transfer in flight.
    auto* held = make (server->httpUrl ("/stall"));
    held->send();
    ASSERT_TRUE (waitUntil ([held] {
        int received = 0, expected = 0;
        held->getProgress (received, expected);
        return received > 0;
    })) << "the held answer never began";
    // Ended without stop(): as a thread that ran out of memory once ended.
    worker->signalThreadShouldExit();
    // From here on no thread serves the queue, yet the worker object is the same and the pointer
    // stays valid. The transfer in flight has to be failed by other means than a later pass of
    // this thread.
    ASSERT_TRUE (worker->waitForThreadToExit (10000));

    // What it held does not wait for it...
    ASSERT_TRUE (waitForDone (*held, 5000));
    EXPECT_TRUE (held->hasFailed());
    // ...and the next request finds it running again.
    for (int i = 0; i < 3; ++i)
    {
        auto* next = make (server->httpUrl ("/bytes/10?i=" + juce::String (i)));
        next->send();
        ASSERT_TRUE (waitForDone (*next)) << i;
        EXPECT_FALSE (next->hasFailed()) << next->getErrorText();
    }
    // Asked of the same object as before: the worker was started again, not replaced by another
    // instance.
    EXPECT_TRUE (worker->isThreadRunning());
}

TEST_F (HttpWorkerLifecycleTest, StopNeverKillsTheWorker)
{
    // Transfers in flight and a stop that does not wait: a killed worker would never end
    // them (and might die holding the queue lock); a cooperative one ends every one.
    auto* worker = HttpThread::getInstance();
    // Twenty transfers whose answers are ten seconds away: none can end by itself within the five
    // seconds allowed below, so each end seen there comes from the stop.
    std::vector<HttpRequest*> running;
    for (int i = 0; i < 20; ++i)
    {
        running.push_back (make (server->httpUrl ("/delay/10000?i=" + juce::String (i))));
        running.back()->send();
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    // Put in place before the stop, because JUCE writes its notice of a thread killed by force to
    // the current logger.
    RecordingLogger juceLog;
    // A limit of 0 leaves the worker no time to finish, so the result says nothing and is not
    // looked at. The worker ends its transfers while this thread already waits for them.
    worker->stop (0);

    for (auto* request : running)
    {
        ASSERT_TRUE (waitForDone (*request, 5000)) << "a transfer was never ended";
        EXPECT_TRUE (request->hasFailed());
        EXPECT_EQ (request->getStatus(), 0);
        EXPECT_TRUE (request->getErrorText().contains ("stopped")) << request->getErrorText();
    }
    // -1 waits without a limit, so once this returns true the thread has really ended and the
    // queue can be judged.
    EXPECT_TRUE (worker->stop (-1));
    EXPECT_EQ (worker->getQueueSize(), 0);   // the queue lock is free
    EXPECT_FALSE (juceLog.getText().contains ("killing")) << juceLog.getText();
}

TEST_F (HttpWorkerLifecycleTest, AWorkerWhoseStartFailsFailsItsQueueAndTheNextRequestStartsIt)
{
    openTestLog();
    HttpThread::deleteInstance();
    auto* worker = HttpThread::getInstance();
    // Queued before the start, as a request of the program's first moments would be.
    auto* early = make (server->httpUrl ("/bytes/10?early"));
    early->send();
    // Before the first start a queued request simply waits. It fails only when a start has been
    // tried and did not succeed, as the next steps show.
    EXPECT_FALSE (early->isDone());

    // No thread to be had, for the start and for the next request's try.
    Platform::failThreadStarts ("HttpThread", 2);
    EXPECT_FALSE (worker->start());
    EXPECT_FALSE (worker->isThreadRunning());
    // What was queued fails at once instead of waiting for a worker that never comes...
    ASSERT_TRUE (early->isDone());
    EXPECT_TRUE (early->hasFailed());
    EXPECT_EQ (early->getStatus(), 0);
    EXPECT_TRUE (early->getErrorText().contains ("could not be started")) << early->getErrorText();
    EXPECT_EQ (worker->getQueueSize(), 0);
    // ...and so does a request that finds the worker still without a thread: its own try failed.
    auto* refused = make (server->httpUrl ("/bytes/10?refused"));
    refused->send();
    // No waiting here: the failed try happens inside send(), so the request is already done when
    // that returns, and a poller never sees it as pending.
    ASSERT_TRUE (refused->isDone());
    EXPECT_TRUE (refused->hasFailed());
    EXPECT_EQ (worker->getQueueSize(), 0);
    // One line for each failed try, that of start() and that of the refused request, which
    // together use up both injected failures.
    EXPECT_EQ (loggedLines ("HttpThread could not be started"), 2);

    // Threads to be had again: the next request starts the worker and is served, and so are the ones after it.
    for (int i = 0; i < 2; ++i)
    {
        auto* next = make (server->httpUrl ("/bytes/10?i=" + juce::String (i)));
        next->send();
        ASSERT_TRUE (waitForDone (*next)) << i;
        EXPECT_FALSE (next->hasFailed()) << next->getErrorText();
        EXPECT_EQ (next->getResponseBody().getSize(), 10u);
    }
    EXPECT_TRUE (worker->isThreadRunning());
    // The refused request and the first one of the loop each announced a try of their own; the
    // second one of the loop found the thread running and had nothing to announce.
    EXPECT_EQ (loggedLines ("HttpThread had not started: starting it"), 2);
    EXPECT_EQ (loggedLines ("HttpThread could not be started"), 2);
}

TEST_F (HttpWorkerLifecycleTest, MemoryRunningOutInAPassFailsTheTransfersInFlightAndTheWorkerLivesOn)
{
    openTestLog();
    auto* worker = HttpThread::getInstance();
    // Answers that send their first bytes and then hold: in flight when the pass fails.
    std::vector<HttpRequest*> held;
    // Two of them, so that the test can tell a pass that fails all its transfers from one that
    // fails only the transfer it was busy with.
    for (int i = 0; i < 2; ++i)
    {
        held.push_back (make (server->httpUrl ("/stall?i=" + juce::String (i))));
        held.back()->send();
    }
    for (auto* request : held)
        ASSERT_TRUE (waitUntil ([request] {
            int received = 0, expected = 0;
            request->getProgress (received, expected);
            return received > 0;
        })) << "a held answer never began";

    // Armed only when both answers have begun, so both are in flight in the pass that fails. The
    // count of 1 lets a single pass fail and leaves the following ones to serve the next request.
    Platform::InjectedFaults::arm (HttpThread::failedPassFault, 1);
    for (auto* request : held)
    {
        ASSERT_TRUE (waitForDone (*request, 5000)) << "a transfer in flight was never ended";
        EXPECT_TRUE (request->hasFailed());
        EXPECT_EQ (request->getStatus(), 0);
        EXPECT_EQ (request->getErrorText(), "a pass of the HTTP worker failed");
    }
    // The failure is logged once for the pass and not once for each of the two transfers it ended.
    EXPECT_EQ (loggedLines ("HttpThread: a pass failed (memory ran out): the transfers in flight fail"), 1);

    // The same worker serves the next request: it never ended, so nothing had to start it again.
    auto* next = make (server->httpUrl ("/bytes/10"));
    next->send();
    ASSERT_TRUE (waitForDone (*next));
    EXPECT_FALSE (next->hasFailed()) << next->getErrorText();
    EXPECT_TRUE (worker->isThreadRunning());
    // A running thread alone would not prove that the worker survived, since one that ended and
    // was started again runs too. The absence of both log lines rules that out.
    EXPECT_EQ (loggedLines ("HttpThread ended while the program runs"), 0);
    EXPECT_EQ (loggedLines ("starting it again"), 0);
}

//==============================================================================
// A fault armed by a test that stops before it strikes must end with that test. The two
// disabled cases are that situation; the case after them runs them, in this order, in one
// process of their own, as neighbours in a shard would run.
TEST_F (HttpWorkerTest, DISABLED_ArmsAFailedPassAndStopsEarly)
{
    // Armed while the worker waits for its first request: no pass takes it in this test.
    Platform::InjectedFaults::arm (HttpThread::failedPassFault, 1);
    // The skip returns from the test body at once, so the fault is still armed when the fixture is
    // torn down, and taking it back cannot depend on a last line in the test.
    GTEST_SKIP() << "stops here, as a failed assertion would";
}

TEST_F (HttpWorkerTest, DISABLED_FindsTheWorkerUntouched)
{
    auto* request = make (server->httpUrl ("/bytes/10"));
    request->send();
    ASSERT_TRUE (waitForDone (*request));
    // Were the fault still armed, a pass serving this request could take it and fail the transfer,
    // so a plain success is the proof that nothing was left over.
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    EXPECT_EQ (request->getResponseBody().getSize(), 10u);
}

TEST (InjectedFaultTest, AFaultArmedByATestThatStoppedEarlyNeverReachesTheNextTest)
{
    ScopedDataHome home;
    const auto results = home.getRoot().getChildFile ("results.json");
    const auto output = home.getRoot().getChildFile ("output.txt");
    // The cases are run by this same test program, started a second time, so they share one worker
    // and one set of faults in a process apart from this one.
    const std::string self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    // The shell takes the first word after its script as $0, here the output file, and the rest as
    // the command. As exec replaces the shell and env replaces itself in turn, the child's process
    // id ends up being that of the test program.
    ChildProcess child;
    // Not this shard's share of the cases: the two of them, one after the other.
    ASSERT_TRUE (child.start ({ "sh", "-c", "exec env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX \"$@\" >\"$0\" 2>&1",
                                output.getFullPathName().toStdString(), self, "--gtest_also_run_disabled_tests",
                                "--gtest_output=json:" + results.getFullPathName().toStdString(),
                                "--gtest_filter=HttpWorkerTest.DISABLED_ArmsAFailedPassAndStopsEarly:"
                                "HttpWorkerTest.DISABLED_FindsTheWorkerUntouched" }));
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs and its id once it has ended, so
    // the wait can be given a limit of a minute. The successful call also collects the child,
    // after which the id is no longer its own.
    ASSERT_TRUE (waitUntil ([&] { return ::waitpid (child.getPid(), &status, WNOHANG) == child.getPid(); }, 60000, 20))
        << "the cases did not end\n" << output.loadFileAsString();
    // The child was collected above and the system may give its id to another process, so the
    // object has to let go of it.
    child.forget();

    std::map<juce::String, juce::String> outcomes;   // case name -> its result, or its first failure
    // The results are read from the report and not from the exit status, since a skipped case and
    // a passed one both count as success there.
    const auto report = parseJson (results.loadFileAsString());
    for (const auto& suite : report["testsuites"])
        for (const auto& test : suite["testsuite"])
            outcomes[test["name"].asString()] = test["failures"].empty() ? test["result"].asString()
                                                                          : test["failures"][0]["failure"].asString();
    // Asking the map for a name it lacks gives an empty string, so a case that did not run at all,
    // or a report that is missing, fails these comparisons too.
    EXPECT_EQ (outcomes["DISABLED_ArmsAFailedPassAndStopsEarly"], "SKIPPED") << output.loadFileAsString();
    EXPECT_EQ (outcomes["DISABLED_FindsTheWorkerUntouched"], "COMPLETED") << output.loadFileAsString();
}
