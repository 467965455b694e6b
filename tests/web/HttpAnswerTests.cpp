// What a request takes of an answer: its body's byte limit, checked as the bytes arrive, and
// the answer that the worker prepares (text, XML, JSON) and the body check it runs before the
// request is done.

#include "DeadlineScale.h"
#include "WebFixtures.h"
#include "web/HttpThread.h"

#include <curl/curl.h>
#include <atomic>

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

namespace
{
/** A body check that notes where and on what it ran, and refuses with the text it was given. */
class NotingCheck : public BodyCheck
{
public:
    explicit NotingCheck (juce::String refusalToGive = {}) : refusal (std::move (refusalToGive)) {}

    juce::String check (const juce::MemoryBlock& body) override
    {
        ++runs;
        thread = juce::Thread::getCurrentThreadId();
        seen = body;
        return refusal;
    }

    juce::String refusal;
    int runs = 0;
    juce::Thread::ThreadID thread = nullptr;
    juce::MemoryBlock seen;
};
} // namespace

TEST_F (HttpAnswerTest, TheWorkerChecksASuccessfulBodyOnItsOwnThreadAndARefusalFailsTheRequest)
{
    struct Case
    {
        const char* path;
        juce::int64 limit;
        const char* refusal;
        bool failed;
        bool checked;   // a failed transfer's body is never checked
    };
    const Case cases[] = {
        { "/hex/414243", 100, "", false, true },
        { "/hex/414243", 100, "the archive holds too much", true, true },
        { "/status/404", 1000, "", true, false },
        { "/status/500", 1000, "never asked", true, false },
        { "/bytes/2001", 2000, "", true, false },
    };
    const auto testThread = juce::Thread::getCurrentThreadId();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.path) + " " + c.refusal);
        auto& request = *make (c.path, c.limit);
        request.setAnswerForm (AnswerForm::bytes);
        request.setBodyCheck (std::make_unique<NotingCheck> (c.refusal));
        sent (request);
        EXPECT_EQ (request.hasFailed(), c.failed) << request.getErrorText();
        const auto* check = request.getBodyCheck<NotingCheck>();
        ASSERT_NE (check, nullptr);
        EXPECT_EQ (check->runs, c.checked ? 1 : 0);
        if (! c.checked)
            continue;
        EXPECT_NE (check->thread, testThread) << "checked on the caller's thread";
        EXPECT_EQ (check->seen.toString(), "ABC");
        if (c.failed)
        {
            EXPECT_EQ (request.getStatus(), 200);
            EXPECT_EQ (request.getErrorText(), c.refusal);
        }
    }
    EXPECT_EQ (make ("/hex/41", 10)->getBodyCheck<NotingCheck>(), nullptr) << "none was given";
}

TEST_F (HttpAnswerTest, AFileUrlsBodyIsCheckedAsItIsRead)
{
    ASSERT_TRUE (dataHome.getDataFolder().createDirectory());
    ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("archive.bin").replaceWithText ("ABC"));
    for (const char* refusal : { "", "not an archive" })
    {
        auto request = HttpRequestHandle::make ("file:archive.bin", HttpMethod::GET, false);
        request->setBodyCheck (std::make_unique<NotingCheck> (refusal));
        request->send();
        ASSERT_TRUE (request->isDone());
        EXPECT_EQ (request->hasFailed(), juce::String (refusal).isNotEmpty()) << refusal;
        EXPECT_EQ (request->getErrorText(), refusal);
        EXPECT_EQ (request->getBodyCheck<NotingCheck>()->seen.toString(), "ABC");
    }
}

TEST_F (HttpAnswerTest, TheWorkerComputesAFirmwareDigestThatTheCallerOnlyCompares)
{
    // SHA-1 of "abc".
    juce::MemoryBlock digest;
    digest.loadFromHexString ("a9993e364706816aba3e25717850c26c9cd0d89d");
    juce::MemoryBlock other (digest);
    other[19] = (char) (other[19] ^ 1);

    auto& request = *make ("/hex/616263", 100);
    request.setAnswerForm (AnswerForm::bytes);
    request.setBodyCheck (std::make_unique<BodySha1>());
    sent (request);
    ASSERT_FALSE (request.hasFailed()) << request.getErrorText();
    const auto* computed = request.getBodyCheck<BodySha1>();
    ASSERT_NE (computed, nullptr);
    EXPECT_TRUE (computed->matches (digest));
    EXPECT_FALSE (computed->matches (other));
    EXPECT_FALSE (computed->matches (juce::MemoryBlock (digest.getData(), 19))) << "a short digest never matches";
    EXPECT_FALSE (computed->matches ({})) << "nor does a missing one";

    // A failed download has no digest: nothing matches it.
    auto& failed = *make ("/status/404", 1000);
    failed.setBodyCheck (std::make_unique<BodySha1>());
    sent (failed);
    EXPECT_FALSE (failed.getBodyCheck<BodySha1>()->matches (digest));
}

TEST_F (HttpAnswerTest, ARequestReleasedWhileItsBodyIsCheckedGoesWithItsCheckAfterwards)
{
    /** What the check and the test share: it outlives both, whichever ends last. */
    struct Shared
    {
        juce::WaitableEvent started, go;
        std::atomic<bool> destroyed { false };
    };
    /** A check that holds the worker until the test lets it go, and says when it is destroyed. */
    struct HeldCheck : BodyCheck
    {
        explicit HeldCheck (std::shared_ptr<Shared> s) : shared (std::move (s)) {}
        ~HeldCheck() override { shared->destroyed = true; }
        juce::String check (const juce::MemoryBlock&) override
        {
            shared->started.signal();
            shared->go.wait (-1);
            return {};
        }
        std::shared_ptr<Shared> shared;
    };
    auto shared = std::make_shared<Shared>();
    struct LetGo
    {
        Shared& shared;
        ~LetGo() { shared.go.signal(); }   // also when an assertion ends the test early
    } letGo { *shared };
    {
        auto request = HttpRequestHandle::make (server->httpUrl ("/bytes/100"), HttpMethod::GET, false);
        request->setBodyCheck (std::make_unique<HeldCheck> (shared));
        request->send();
        ASSERT_TRUE (shared->started.wait ((int) (20000 * deadlineScale()))) << "the check never ran";
        request.reset();   // released while the worker checks it: the worker keeps it until then
        EXPECT_FALSE (shared->destroyed.load());
    }
    shared->go.signal();
    auto* worker = HttpThread::getInstance();
    EXPECT_TRUE (waitUntil ([&] { return shared->destroyed.load() && worker->getQueueSize() == 0; }, 20000));
    EXPECT_FALSE (sent (*make ("/bytes/10", 10)).hasFailed()) << "the worker still serves";
}
