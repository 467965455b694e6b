// The web layer on a machine where libcurl cannot be loaded (not installed, or an address-space
// limit that leaves no room to map it or a library it needs): every request fails as a failed
// transfer does, each with its log line, and nothing calls into the library that never came.
// libcurl is loaded once per process, so this program never loads the real one: every case
// runs in a process of its own and makes the load fail before anything asks for it.

#include "ProgramLog.h"
#include "WebTestSupport.h"
#include "core/CurlLibrary.h"
#include "core/Log.h"
#include "platform/InjectedFaults.h"
#include "web/HttpRequestHandle.h"
#include "web/HttpThread.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace Linkora;
using namespace Linkora::Test;

namespace
{
class WithoutCurlTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        // A name no library has: the load fails in the loader, as a missing libcurl does.
        Platform::InjectedFaults::replaceLibrary (CurlLibrary::libraryName, "libcurl-not-installed.so.4");
        ASSERT_TRUE (openPlainLog (dataHome));
        m_logOpen = true;
        ASSERT_TRUE (HttpThread::getInstance()->start());
    }

    void TearDown() override
    {
        m_requests.clear();
        HttpThread::deleteInstance();
        if (m_logOpen)
            closeLog();
    }

    HttpRequest* make (const juce::String& url, const HttpMethod& method)
    {
        m_requests.push_back (HttpRequestHandle::make (url, method, true));
        return m_requests.back().get();
    }

    /** The log lines that contain `text`. */
    juce::StringArray loggedLines (const juce::String& text) const { return loggedLinesWith (dataHome, text); }

    /** How a request's error text, and its log line after "failed: ", begin. */
    static juce::String notLoaded() { return juce::String (CurlLibrary::libraryName) + " cannot be loaded ("; }

private:
    std::vector<HttpRequestHandle> m_requests;
    bool m_logOpen = false;
};

/** A request as one of the program's callers fills it, on the caller's own thread. */
struct FilledRequest
{
    const char* name;
    const HttpMethod& method;
    std::function<void (HttpRequest&)> fill;
};
} // namespace

TEST_F (WithoutCurlTest, EveryKindOfRequestFailsAsAFailedTransferWithOneLogLineThatSaysWhy)
{
    const FilledRequest cases[] = {
        { "profile read", HttpMethod::GET,
          [] (HttpRequest& r) {
              r.setHeader ("Accept", "application/json");
              r.setHeader ("Accept", "text/xml");   // replaces the first
              r.setParam ("serial", "12 34");
          } },
        { "pin sign-in", HttpMethod::POST,
          [] (HttpRequest& r) {
              r.setCredentials ("member", "secret");
              r.setPinBody ("pin=1234");
          } },
        { "workout upload", HttpMethod::POST,
          [] (HttpRequest& r) {
              r.addRunXmlPart ("<run/>");
              r.addBinaryPart ("\x01\x02", 2, "samples");
          } },
        { "settings write", HttpMethod::PUT, [] (HttpRequest& r) { r.setPayload ("{\"goal\":1}"); } },
    };
    std::vector<HttpRequest*> sent;
    for (const auto& c : cases)
    {
        // The path stands for a PIN or token in a real address: it never reaches the log.
        auto* request = make ("http://127.0.0.1:9/member/path-with-a-secret", c.method);
        c.fill (*request);
        request->send();
        sent.push_back (request);
    }
    for (size_t i = 0; i < sent.size(); ++i)
    {
        const auto& request = *sent[i];
        ASSERT_TRUE (waitForDone (request)) << cases[i].name << ": never answered";
        EXPECT_TRUE (request.hasFailed()) << cases[i].name;
        EXPECT_EQ (request.getStatus(), 0) << cases[i].name;
        EXPECT_TRUE (request.getErrorText().startsWith (notLoaded())) << cases[i].name << ": " << request.getErrorText();
    }

    // The worker logs a failure just after it hands the request back.
    juce::StringArray failures;
    waitUntil ([&] {
        failures = loggedLines ("failed: " + notLoaded());
        return failures.size() >= (int) sent.size();
    });
    EXPECT_EQ (failures.size(), (int) sent.size()) << failures.joinIntoString ("\n");
    for (const auto& line : failures)
    {
        EXPECT_TRUE (line.contains ("http://127.0.0.1:9/... failed")) << line;
        EXPECT_FALSE (line.contains ("secret")) << line;
    }
    // The worker answered them all itself: it did not end and was not started again for each.
    EXPECT_EQ (loggedLines ("HttpThread ended while the program runs").size(), 0);
    EXPECT_EQ (loggedLines ("starting it again").size(), 0);
    EXPECT_TRUE (HttpThread::getInstance()->isThreadRunning());
}

TEST_F (WithoutCurlTest, ARequestReleasedBeforeItsAnswerGoesWithoutTheLibrary)
{
    // Released at once, queued or not: the worker or the handle lets it go, and no request
    // after it waits for an answer that cannot come.
    for (int i = 0; i < 3; ++i)
    {
        auto released = HttpRequestHandle::make ("http://127.0.0.1:9/released", HttpMethod::GET, false);
        released->setHeader ("X-Try", juce::String (i));
        released->send();
        released.reset();
    }
    auto* last = make ("http://127.0.0.1:9/last", HttpMethod::GET);
    last->setHeader ("X-Try", "last");
    last->send();
    ASSERT_TRUE (waitForDone (*last));
    EXPECT_TRUE (last->hasFailed());
    EXPECT_EQ (HttpThread::getInstance()->getQueueSize(), 0);
}
