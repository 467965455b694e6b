// The web ping against servers on loopback: one that answers, none at all, and one that
// accepts the connection but never answers (its time limit read from a test clock).

#include "TestSupport.h"
#include "WebTestSupport.h"
#include "core/CurlLibrary.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "program/WebPing.h"
#include "web/HttpThread.h"
#include "web/WebServices.h"

#include <juce_core/juce_core.h>

namespace Linkora::Test
{
namespace
{
/** Listens on loopback; when it answers, every request gets `status` with an empty body. */
class LoopbackServer : private juce::Thread
{
public:
    // A positive status starts the answering thread; 0 leaves a listener on the port with no
    // thread behind it. The system still completes the connection from the listen queue, so the
    // client connects and then hears nothing.
    LoopbackServer (int port, int status) : juce::Thread ("loopback server"), m_status (status)
    {
        m_listening = m_listener.createListener (port, "127.0.0.1");
        if (m_status > 0)
            startThread();
    }

    // The exit flag is set before the close, so the woken thread finds its loop condition false as
    // well as a null connection. With status 0 no thread was started, and there is nothing to wait
    // for.
    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        m_listener.close();  // wakes the wait for the next connection
        stopThread (2000);
    }

    bool isListening() const { return m_listening; }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (m_listener.waitForNextConnection());
            if (client == nullptr)
                return;
            juce::String request;
            char buffer[1024];
            // A request may come in several pieces, so reading goes on until the blank line that
            // ends the headers. A closed or failed connection ends it early.
            while (! request.contains ("\r\n\r\n"))
            {
                const int got = client->read (buffer, (int) sizeof (buffer), false);
                if (got <= 0)
                    break;
                request += juce::String (juce::CharPointer_UTF8 (buffer), (size_t) got);
            }
            // The zero length tells the client that the answer is complete after the headers. The
            // socket is dropped at the end of the pass, so each connection carries one request.
            const juce::String answer = "HTTP/1.1 " + juce::String (m_status) + " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            client->write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());
        }
    }

    juce::StreamingSocket m_listener;
    bool m_listening = false;
    // Set before the thread starts and constant from then on, so the thread reads it without a
    // lock.
    const int m_status;
};
} // namespace

class WebPingTest : public DataHomeTest
{
protected:
    static void SetUpTestSuite() { CurlLibrary::load(); }

    // Encryption is switched off before the log is opened because the test searches the file as
    // plain text. The worker starts last, with options and log in place.
    void SetUp() override
    {
        Options::deleteInstance();
        Options::getInstance()->setBoolOption ("disable-log-file-encryption", true, OptionSource::CommandLine);
        Options::getInstance()->applyLogLevels();
        setLogFileLevel (LogDebug);
        dataHome.getDataFolder().createDirectory();
        initLog (logFile().getFullPathName().toStdString(), {});
        ASSERT_TRUE (openLog());
        HttpThread::getInstance()->startThread();
    }

    // The worker goes first, while the log and the options still exist.
    void TearDown() override
    {
        HttpThread::deleteInstance();
        WebServices::reset();
        closeLog();
        Options::deleteInstance();
    }

    juce::File logFile() const { return dataHome.getDataFolder().getChildFile ("linkora.log"); }

    /** The catalogue's base URL points at the port. */
    void useBaseUrlOnPort (int port)
    {
        const juce::String catalogue = "{ \"base-url\": \"http://127.0.0.1:" + juce::String (port) + "/\" }";
        ASSERT_TRUE (dataHome.getDataFolder().getChildFile ("production.json").replaceWithText (catalogue));
        WebServices::reset();
    }

    // The test's clock in milliseconds. It moves only when a test advances it, and calling SetUp()
    // again by hand does not set it back.
    juce::uint32 now = 1000;
};

TEST_F (WebPingTest, OnlyAnAnswerInTimeCounts)
{
    struct Case
    {
        const char* what;
        int status;  // what the server answers; 0: it stays silent; -1: nobody listens
        bool succeeded;
        juce::StringArray logged;
    };
    const Case cases[] = {
        { "the server answers, with any status", 404, true, { "Starting web ping...", "Web ping: request response code = 404" } },
        { "nobody listens", -1, false, { "Web ping: request response code = 0" } },
        { "the server stays silent", 0, false, { "Web ping timed out after 4001ms", "Web ping: request response code = 0" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The framework has already run SetUp() once, so each case takes that down, deletes the
        // closed log and starts afresh; otherwise lines from an earlier case could satisfy this
        // one. The last case's set-up is left for the framework to take down.
        TearDown();
        logFile().deleteFile();
        SetUp();
        const int port = findFreePort();
        std::unique_ptr<LoopbackServer> server;
        // For -1 no server is made, so the port just found free has no listener and the connection
        // fails.
        if (c.status >= 0)
        {
            server = std::make_unique<LoopbackServer> (port, c.status);
            ASSERT_TRUE (server->isListening());
        }
        useBaseUrlOnPort (port);

        WebPing ping;
        // In the cases that do not advance the clock, no time passes for the ping, so a slow
        // machine cannot turn them into time-outs.
        ping.setClock ([this] { return now; });
        // Starts as the opposite of the expected result, so the check below passes only if the
        // ping really writes it.
        bool succeeded = ! c.succeeded;
        ASSERT_EQ (ping.run (succeeded), routineWaiting);
        EXPECT_EQ (ping.getState(), WebPing::waitForAnswer);
        if (c.status == 0)
        {
            // Up to the limit itself the ping waits; past it, it gives up.
            now += WebPing::timeLimitMs;
            EXPECT_EQ (ping.run (succeeded), routineWaiting);
            // The ping began at 1000. With the limit of 4000 that the expected log line implies,
            // it still waits at 5000, and at 5001 the elapsed time is 4001, the figure logged.
            now += 1;
            EXPECT_EQ (ping.run (succeeded), routineDone);
        }
        else
        {
            // The network needs real time here, so the ping is run again and again until it ends
            // or the wait gives up.
            EXPECT_TRUE (waitUntil ([&] { return ping.run (succeeded) == routineDone; }, 10000));
        }
        EXPECT_EQ (succeeded, c.succeeded);
        EXPECT_TRUE (waitUntil ([] { return HttpThread::getInstance()->getQueueSize() == 0; }, 5000))
            << "the request is handed back to the worker and ends there";
        const juce::String log = logFile().loadFileAsString();
        for (const auto& line : c.logged)
            EXPECT_TRUE (log.contains (line)) << line;
    }
}
} // namespace Linkora::Test
