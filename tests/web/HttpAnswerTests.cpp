// What a request takes of an answer: its body's byte limit, checked as the bytes arrive, and
// the answer that the worker prepares (text, XML, JSON) before the request is done.

#include "WebFixtures.h"
#include "web/HttpThread.h"

#include <curl/curl.h>

using namespace Linkora;
using namespace Linkora::Test;

namespace
{
class HttpAnswerTest : public EchoServerTest
{
protected:
    /** A GET request of the echo server's `path`, its body limited to `limit` bytes. */
    HttpRequest* make (const juce::String& path, juce::int64 limit, juce::OutputStream* stream = nullptr)
    {
        auto* request = track (HttpRequestHandle::make (server->httpUrl (path), HttpMethod::GET, false, stream));
        request->setBodyLimit ({ limit, "the test's answer" });
        return request;
    }

    /** The request once it is done (a failure when it never is). */
    static HttpRequest& sent (HttpRequest& request, int timeoutMs = 20000)
    {
        request.send();
        EXPECT_TRUE (waitForDone (request, timeoutMs)) << "never done";
        return request;
    }

    /** The echo server's /hex/ path that answers exactly these bytes. */
    static juce::String hexPath (const juce::String& text)
    {
        return "/hex/" + juce::String::toHexString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8(), 0);
    }
};
} // namespace

TEST_F (HttpAnswerTest, ABodyOneBytePastItsLimitFailsAndOneAtItsLimitPasses)
{
    const struct
    {
        const char* path;        // chunked: no length declared, the write callback decides
        juce::int64 limit;
        bool toStream;
        bool passes;
        int curlResult;
    } cases[] = {
        { "/chunked/1000", 1000, false, true, CURLE_OK },
        { "/chunked/1001", 1000, false, false, CURLE_WRITE_ERROR },
        { "/chunked/70000", 70000, false, true, CURLE_OK },          // many writes, the last one reaching it
        { "/chunked/70001", 70000, false, false, CURLE_WRITE_ERROR },
        { "/chunked/5000", 5000, true, true, CURLE_OK },
        { "/chunked/5001", 5000, true, false, CURLE_WRITE_ERROR },
        { "/bytes/1000", 1000, false, true, CURLE_OK },               // a declared length at the limit
        { "/bytes/1001", 1000, false, false, CURLE_FILESIZE_EXCEEDED },
        { "/bytes/5001", 5000, true, false, CURLE_FILESIZE_EXCEEDED },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.path) + (c.toStream ? " to a stream" : ""));
        juce::MemoryOutputStream stream;
        auto& request = sent (*make (c.path, c.limit, c.toStream ? &stream : nullptr));
        EXPECT_EQ (request.getCurlResult(), c.curlResult) << request.getErrorText();
        EXPECT_EQ (request.hasFailed(), ! c.passes);
        EXPECT_EQ (request.exceededBodyLimit(), ! c.passes);
        const auto kept = c.toStream ? (juce::int64) stream.getDataSize() : (juce::int64) request.getResponseBody().getSize();
        if (c.passes)
        {
            EXPECT_EQ (kept, c.limit);
            EXPECT_TRUE (request.getErrorText().isEmpty()) << request.getErrorText();
        }
        else
        {
            // Nothing past the limit was taken, and the request says which limit it passed.
            EXPECT_LE (kept, c.limit);
            EXPECT_EQ (request.getResponseBody().getSize(), 0u);
            EXPECT_TRUE (request.getErrorText().contains (juce::String (c.limit) + " bytes, its limit for the test's answer"))
                << request.getErrorText();
        }
    }
}

TEST_F (HttpAnswerTest, ADeclaredLengthPastTheLimitFailsAtOnce)
{
    // The answer declares 100000 bytes, sends 10 and then holds the connection for a minute:
    // refused for its declaration, the request ends within the half minute given to it instead
    // of waiting for the rest (or a time-out).
    auto& request = sent (*make ("/stall", 1000), 30000);
    EXPECT_EQ (request.getCurlResult(), (int) CURLE_FILESIZE_EXCEEDED) << request.getErrorText();
    EXPECT_TRUE (request.exceededBodyLimit());
}

TEST_F (HttpAnswerTest, AnEndlessAnswerEndsAtTheDefaultLimit)
{
    for (const bool toStream : { false, true })
    {
        SCOPED_TRACE (toStream ? "to a stream" : "in memory");
        juce::MemoryOutputStream stream;
        auto* request = track (HttpRequestHandle::make (server->httpUrl ("/endless"), HttpMethod::GET, false,
                                                        toStream ? &stream : nullptr));
        const auto limit = toStream ? BodyLimits::download : BodyLimits::answer;
        EXPECT_EQ (request->getBodyLimit().bytes, limit.bytes);
        sent (*request, 60000);
        EXPECT_TRUE (request->exceededBodyLimit()) << request->getErrorText();
        EXPECT_EQ (request->getCurlResult(), (int) CURLE_WRITE_ERROR);
        EXPECT_LE ((juce::int64) stream.getDataSize(), limit.bytes);
        EXPECT_TRUE (request->getErrorText().contains (limit.what)) << request->getErrorText();
    }
}

TEST_F (HttpAnswerTest, TheWorkerPreparesTheAnswerInTheFormItsCreatorAsked)
{
    const juce::String xml = "<response><status>success</status><pin>123456</pin></response>";
    const juce::String json = R"({"result": "success", "entity": {"firstName": "J\u00f6rg"}})";

    auto& asXml = *make (hexPath (xml), 1000);
    asXml.setAnswerForm (AnswerForm::xml);
    sent (asXml);
    EXPECT_EQ (asXml.getResponseText(), xml);
    auto document = asXml.takeResponseXml();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildElementAllSubText ("pin", {}), "123456");
    EXPECT_EQ (asXml.takeResponseXml(), nullptr) << "handed over once";

    auto& asJson = *make (hexPath (json), 1000);
    asJson.setAnswerForm (AnswerForm::json);
    sent (asJson);
    ASSERT_TRUE (asJson.hasResponseJson());
    EXPECT_EQ (asJson.getResponseJson()["entity"]["firstName"].asString(), juce::CharPointer_UTF8 ("J\xc3\xb6rg"));

    // What does not parse is prepared as nothing, the text still there for the log.
    auto& brokenJson = *make (hexPath ("{\"result\": "), 1000);
    brokenJson.setAnswerForm (AnswerForm::json);
    sent (brokenJson);
    EXPECT_FALSE (brokenJson.hasResponseJson());
    EXPECT_EQ (brokenJson.getResponseText(), "{\"result\": ");

    // Bytes only: no text is made of a firmware image; bytes that are no UTF-8 are kept as they came.
    auto& asBytes = *make ("/hex/00ff41", 1000);
    asBytes.setAnswerForm (AnswerForm::bytes);
    sent (asBytes);
    EXPECT_EQ (asBytes.getResponseBody().getSize(), 3u);
    EXPECT_TRUE (asBytes.getResponseText().isEmpty());
    auto& asText = *make ("/hex/41ff42", 1000);
    sent (asText);
    EXPECT_EQ (asText.getResponseText(), juce::String (juce::CharPointer_UTF8 ("A\xc3\xbf" "B")));
}

TEST_F (HttpAnswerTest, ALogLineShowsAtMostThePartOfAnAnswerItHasRoomFor)
{
    auto& request = sent (*make ("/bytes/100000", 100000));
    const auto logged = request.getResponseTextForLog();
    EXPECT_TRUE (logged.startsWith (juce::String::repeatedString ("x", HttpRequest::loggedAnswerLength))) << logged.length();
    EXPECT_TRUE (logged.endsWith ("... (100000 bytes)")) << logged.getLastCharacters (40);
    auto& small = sent (*make ("/bytes/20", 100));
    EXPECT_EQ (small.getResponseTextForLog(), juce::String::repeatedString ("x", 20));
}

TEST_F (HttpAnswerTest, AnAnswerCancelledWhileItIsPreparedIsReleasedByTheWorker)
{
    // A large JSON answer takes the worker a while to convert and parse; the cancel comes as its
    // last bytes have arrived. The worker must neither use a request destroyed under it nor keep
    // one (the sanitizer builds check both).
    for (int round = 0; round < 20; ++round)
    {
        auto request = HttpRequestHandle::make (server->httpUrl ("/ones/200000"), HttpMethod::GET, false);
        request->setAnswerForm (AnswerForm::json);
        request->send();
        waitUntil ([&] {
            int received = 0, expected = -1;
            request->getProgress (received, expected);
            // The body is complete: the worker is about to prepare it, or is at it.
            return request->isDone() || (expected > 0 && received >= expected);
        }, 20000, 1);
        request.reset();
    }
    auto* worker = HttpThread::getInstance();
    EXPECT_TRUE (waitUntil ([worker] { return worker->getQueueSize() == 0; }, 20000));
    // And the worker still serves.
    EXPECT_FALSE (sent (*make ("/bytes/10", 10)).hasFailed());
}

TEST_F (HttpAnswerTest, AFileUrlPastItsLimitIsRefusedUnread)
{
    ASSERT_TRUE (dataHome.getDataFolder().createDirectory());
    ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("big.bin").replaceWithText (juce::String::repeatedString ("x", 2001)));
    for (const juce::int64 limit : { 2000, 2001 })
    {
        auto request = HttpRequestHandle::make ("file:big.bin", HttpMethod::GET, false);
        request->setBodyLimit ({ limit, "the test's file" });
        request->send();
        ASSERT_TRUE (request->isDone());
        EXPECT_EQ (request->hasFailed(), limit < 2001) << limit;
        EXPECT_EQ (request->exceededBodyLimit(), limit < 2001) << limit;
        EXPECT_EQ (request->getResponseText().length(), limit < 2001 ? 0 : 2001) << limit;
    }
}
