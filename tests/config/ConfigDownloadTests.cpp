// The "Config file Download Thread" against the local member web service (tools/memberservice),
// which serves a document of revision 9000, above the built-in copy's.

#include "ConfigTestSupport.h"
#include "WebTestSupport.h"
#include "core/CurlLibrary.h"
#include "program/ConfigHttpDownload.h"
#include "core/DataFolder.h"
#include "web/HttpThread.h"
#include "web/WebServices.h"
#include "platform/ThreadStarts.h"

#include <atomic>
#include <functional>
#include <thread>

namespace Linkora::Test
{
class ConfigDownloadTest : public ConfigTest
{
protected:
    static void SetUpTestSuite()
    {
        CurlLibrary::load();
        HttpThread::getInstance()->startThread();
        serviceHome = std::make_unique<ScopedDataHome>();
        const auto state = serviceHome->getRoot().getChildFile ("state");
        state.createDirectory();
        const std::string script = LINKORA_SOURCE_DIR "/tools/memberservice/memberservice.py";
        service = std::make_unique<ChildProcess>();
        if (! service->start ({ "python3", script, "--print-ports", "--stop-when-stdin-closes", "--catalogue-scheme", "http", "--state-dir",
                                state.getFullPathName().toStdString(), "--data-home",
                                serviceHome->getRoot().getChildFile ("data").getFullPathName().toStdString() }))
            return;
        const auto info = parseJson (juce::String (service->readLine (60000)));
        if (info.isObject())
        {
            httpBase = "http://127.0.0.1:" + juce::String (info["http"].asInt());
            catalogue = juce::File (juce::String (info["catalogue"].asString()));
        }
    }

    static void TearDownTestSuite()
    {
        service.reset();
        HttpThread::deleteInstance();
        WebServices::reset();
        serviceHome.reset();
    }

    void SetUp() override
    {
        ConfigTest::SetUp();
        ASSERT_TRUE (catalogue.existsAsFile()) << "the local member web service did not start";
        control ("POST", "/_control/reset");
        // The catalogue "local" of this data folder points at the service.
        ASSERT_TRUE (catalogue.copyFileTo (dataHome.getDataFolder().getChildFile ("local.json")));
        Options::getInstance()->setStringOption ("server", "local", OptionSource::CommandLine);
        WebServices::reset();
        registerConfigHttpDownload();
    }

    void TearDown() override
    {
        ConfigTest::TearDown();
        WebServices::reset();
    }

    static Json::Value control (const char* method, const juce::String& path, const Json::Value& body = Json::Value())
    {
        const auto request = HttpRequestHandle::make (httpBase + path, HttpMethod::fromString (method), false);
        request->setHeader ("Content-Type", "application/json");
        if (! body.isNull())
            request->setPayload (Json::FastWriter().write (body));
        request->send();
        return waitForDone (*request, 20000) ? parseJson (request->getResponseText()) : Json::Value();
    }

    static void setConfigFault (const char* key, const Json::Value& value)
    {
        Json::Value fault;
        fault["service"] = "config";
        fault[key] = value;
        fault["count"] = 1;
        control ("POST", "/_control/faults", fault);
    }

    static int configRequests() { return (int) control ("GET", "/_control/requests?service=config").size(); }

    juce::File configDat() const { return dataHome.getDataFolder().getChildFile ("config.dat"); }

    static std::unique_ptr<ScopedDataHome> serviceHome;
    static std::unique_ptr<ChildProcess> service;
    static juce::String httpBase;
    static juce::File catalogue;
};

std::unique_ptr<ScopedDataHome> ConfigDownloadTest::serviceHome;
std::unique_ptr<ChildProcess> ConfigDownloadTest::service;
juce::String ConfigDownloadTest::httpBase;
juce::File ConfigDownloadTest::catalogue;

TEST_F (ConfigDownloadTest, NewerRevisionIsDownloadedSavedAndChosen)
{
    auto* config = ConfigFile::getInstance();
    ASSERT_TRUE (config->isUsingBuiltIn());
    config->startThread();
    ASSERT_TRUE (waitUntil ([config] { return config->wasDownloadSuccessful(); }, 20000)) << logText();
    EXPECT_FALSE (config->isUsingBuiltIn());
    EXPECT_TRUE (waitUntil ([config] { return ! config->isThreadRunning(); }, 20000));  // one good download per run

    auto saved = juce::parseXML (configDat());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (ConfigFile::getRevision (saved.get()), 9000);
    EXPECT_TRUE (logText().contains ("Downloaded a good config file"));
    EXPECT_TRUE (logText().contains ("replaced with 'local-9000'; not using builtin config."));

    // The downloaded document is the one queried: its URLs are rebased on the service.
    FakeDevice watch ("com.vorn.kestrow.kestrow", "K1.30");
    EXPECT_TRUE (config->getEphemerisUrl (&watch).contains ("://127.0.0.1:")) << config->getEphemerisUrl (&watch);
    EXPECT_EQ (config->getFirmwareUpdateStatus (watch, nullptr, "en", nullptr, nullptr), 1);

    // The next run chooses the saved copy over the built-in one.
    ConfigFile::deleteInstance();
    config = ConfigFile::getInstance();
    EXPECT_FALSE (config->isUsingBuiltIn());
    EXPECT_TRUE (logText().contains ("Configuration file revision=9000, built-in revision="));
    EXPECT_EQ (configRequests(), 1);
}

TEST_F (ConfigDownloadTest, FailedAndBadDownloadsRetryOnNotify)
{
    // A good copy from an earlier run, newer than the built-in one.
    const auto good = makeDocument (500, makeDefaultRecord ("earlier"));
    writeDataFile ("config.dat", good);
    setConfigFault ("status", 500);

    auto* config = ConfigFile::getInstance();
    ASSERT_EQ (config->getDisplayedAppVersion(), "earlier");
    config->startThread();
    ASSERT_TRUE (waitUntil ([this] { return logText().contains ("Request FAILED downloading CONFIG.DAT from DPX... "
                                                               "ConfigFile::m_downloadSuccess is false, and not using builtin config."); }, 20000));
    EXPECT_FALSE (config->wasDownloadSuccessful());
    EXPECT_TRUE (config->isThreadRunning());  // waiting for the next attempt

    // A document that does not parse is neither used nor stored.
    ASSERT_TRUE (waitUntil ([config] { return ! config->isDownloading(); }, 20000));
    setConfigFault ("body", "malformed");
    config->notify();
    ASSERT_TRUE (waitUntil ([this] { return logText().contains ("Downloaded bad config file"); }, 20000)) << logText();
    EXPECT_EQ (readFile (configDat()), good);
    EXPECT_EQ (config->getDisplayedAppVersion(), "earlier");

    // The next notify starts the next attempt at once (the pause would be 100 s), and it succeeds.
    ASSERT_TRUE (waitUntil ([config] { return ! config->isDownloading(); }, 20000));
    config->notify();
    ASSERT_TRUE (waitUntil ([config] { return config->wasDownloadSuccessful(); }, 20000)) << logText();
    EXPECT_EQ (ConfigFile::getRevision (juce::parseXML (configDat()).get()), 9000);
    EXPECT_EQ (config->getDisplayedAppVersion(), "6.6.21");
    EXPECT_EQ (configRequests(), 3);
}

TEST_F (ConfigDownloadTest, DocumentNamedByTheOptionIsNeverReplaced)
{
    writeDataFile ("mine.xml", makeDocument (1, makeDefaultRecord ("mine")));
    Options::getInstance()->setStringOption ("config-file", "mine.xml", OptionSource::IniFile);
    auto* config = ConfigFile::getInstance();
    config->startThread();
    EXPECT_TRUE (waitUntil ([config] { return ! config->isThreadRunning(); }, 20000));
    EXPECT_TRUE (config->wasDownloadSuccessful());
    EXPECT_EQ (config->getDisplayedAppVersion(), "mine");
    EXPECT_EQ (configRequests(), 0);
    EXPECT_FALSE (configDat().exists());
}
TEST_F (ConfigDownloadTest, ADocumentOverPlainHttpFromAnotherHostIsNotTaken)
{
    // Every other host is reached through a proxy on this machine (the service, which answers
    // a proxied request as its own): whatever the program does, nothing leaves the machine.
    const ScopedEnv proxy ("http_proxy", httpBase.toRawUTF8());
    const ScopedEnv direct ("no_proxy", "127.0.0.1,localhost");
    const juce::String remote = "http://members.vornnet.example/vornnet/vornlinkora/config/config.xml";
    Options::getInstance()->setStringOption ("config-file-server-path", remote, OptionSource::CommandLine);

    auto* config = ConfigFile::getInstance();
    config->startThread();
    ASSERT_TRUE (waitUntil ([this, config]
                            { return logText().contains ("Request FAILED downloading CONFIG.DAT") || config->wasDownloadSuccessful(); },
                            20000))
        << logText();
    EXPECT_TRUE (logText().contains ("configuration document refused: '" + remote + "' is neither HTTPS nor on this machine"))
        << logText();
    EXPECT_FALSE (config->wasDownloadSuccessful());
    EXPECT_TRUE (config->isUsingBuiltIn());
    EXPECT_FALSE (configDat().exists());
    EXPECT_EQ (configRequests(), 0) << "the document must not even be asked for";
}

TEST_F (ConfigDownloadTest, DocumentWithInvalidBytesEndsTheDownloadThread)
{
    EchoServer echo;
    ASSERT_TRUE (echo.start());
    // A good document whose version text holds bytes that are no UTF-8, and which ends in a
    // sequence cut short: it is read byte by byte where it is not UTF-8.
    std::string bytes = makeDocument (600, makeDefaultRecord ("v-@-")).toStdString();
    bytes.replace (bytes.find ("@"), 1, "\xff\x80\xc0\xaf");
    bytes += "\xf0\x9f";
    const auto hex = juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
    Options::getInstance()->setStringOption ("config-file-server-path", echo.httpUrl ("/hex/" + hex), OptionSource::CommandLine);

    auto* config = ConfigFile::getInstance();
    config->startThread();
    ASSERT_TRUE (waitUntil ([config] { return ! config->isThreadRunning(); }, 20000)) << logText();
    EXPECT_TRUE (config->wasDownloadSuccessful());
    EXPECT_EQ (config->getDisplayedAppVersion(), juce::String::fromUTF8 ("v-\xc3\xbf\xc2\x80\xc3\x80\xc2\xaf-"));
    EXPECT_TRUE (logText().contains ("Downloaded a good config file"));
}

//==============================================================================
/** A download that has ended and whose body takes a while to be read, as a large document
    does: the attempt is still under way until its document is in use. */
class SlowlyReadDownload : public ConfigDownload
{
public:
    explicit SlowlyReadDownload (std::atomic<bool>& reading) : m_reading (reading) {}
    bool isDone() const override { return true; }
    bool hasFailed() const override { return false; }
    juce::String getResponseText() const override
    {
        m_reading = true;
        juce::Thread::sleep (300);
        return makeDocument (700, makeDefaultRecord ("fresh"));
    }

private:
    std::atomic<bool>& m_reading;
};

using ConfigDownloadEndTest = ConfigTest;

TEST_F (ConfigDownloadEndTest, WhoWaitsForTheDownloadReadsTheDocumentItBrought)
{
    std::atomic<bool> reading { false };
    ConfigFile::setDownloadStarter ([&reading] (const juce::String&) { return std::make_unique<SlowlyReadDownload> (reading); });
    auto* config = ConfigFile::getInstance();
    ASSERT_TRUE (config->isUsingBuiltIn());
    config->startThread();

    ASSERT_TRUE (waitUntil ([&reading] { return reading.load(); }, 20000));
    EXPECT_TRUE (config->isDownloading()) << "the body is still being read";
    ASSERT_TRUE (waitUntil ([config] { return ! config->isDownloading(); }, 20000));
    EXPECT_TRUE (config->wasDownloadSuccessful());
    EXPECT_FALSE (config->isUsingBuiltIn());
    EXPECT_EQ (config->getDisplayedAppVersion(), "fresh");
}

TEST_F (ConfigDownloadEndTest, ADownloadThreadThatCannotStartFailsTheDownloadAndTheNextStartDownloads)
{
    std::atomic<bool> reading { false };
    std::atomic<int> attempts { 0 };
    ConfigFile::setDownloadStarter ([&] (const juce::String&) {
        ++attempts;
        return std::make_unique<SlowlyReadDownload> (reading);
    });
    auto* config = ConfigFile::getInstance();
    ASSERT_TRUE (config->isUsingBuiltIn());

    // No thread to be had: the download fails as an attempt that failed at once does, and
    // whoever waits for it finds none under way.
    Platform::failThreadStarts ("Config file Download Thread", 1);
    EXPECT_FALSE (config->startDownload());
    EXPECT_FALSE (config->isThreadRunning());
    EXPECT_FALSE (config->isDownloading());
    EXPECT_FALSE (config->wasDownloadSuccessful());
    EXPECT_TRUE (config->isUsingBuiltIn());
    EXPECT_EQ (attempts.load(), 0);
    const auto log = logText();
    EXPECT_TRUE (log.contains ("the Config file Download Thread could not be started")) << log;
    EXPECT_TRUE (log.contains ("Request FAILED downloading CONFIG.DAT from DPX... ConfigFile::m_downloadSuccess is false, and still using builtin config."))
        << log;

    // The next start (the next device's) downloads.
    EXPECT_TRUE (config->startDownload());
    ASSERT_TRUE (waitUntil ([config] { return config->wasDownloadSuccessful(); }, 20000)) << logText();
    EXPECT_EQ (attempts.load(), 1);
    EXPECT_FALSE (config->isUsingBuiltIn());
    EXPECT_EQ (config->getDisplayedAppVersion(), "fresh");
}
} // namespace Linkora::Test
