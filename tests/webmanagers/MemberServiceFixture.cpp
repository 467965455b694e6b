/*
 * Runs one local member web service, a Python process, for the whole test program and lets the
 * tests steer it. A global googletest environment prepares the data folder, log and HTTP thread,
 * then starts the process and learns its port from the line it prints. Control requests travel
 * through the program's own HTTP classes, so they need that thread running. At the end the
 * registered checks run first, while service and log are still up, and then everything is taken
 * down.
 */
#include "MemberServiceFixture.h"

#include "WebTestSupport.h"
#include "core/CurlLibrary.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/Options.h"
#include "web/HttpRequestHandle.h"
#include "web/HttpThread.h"
#include "web/WebPolling.h"
#include "web/WebServices.h"

#include <memory>
#include <vector>

namespace Linkora::Test
{
std::atomic<int> attachedDevices { 1 };

namespace
{
struct Environment;
Environment* environment = nullptr;

// Held in a function so that the list exists at first use: other files add checks from static
// initialisers, whose order across files is not defined.
std::vector<std::function<void (MemberService&)>>& runEndChecks()
{
    static std::vector<std::function<void (MemberService&)>> checks;
    return checks;
}

struct Environment : ::testing::Environment
{
    void SetUp() override
    {
        dataHome = std::make_unique<ScopedDataHome>();
        resetAppDataDirectory();
        // In the process's own folder, which is kept for a look after a failed run.
        logFile = getProcessFolder().getChildFile ("webmanager-tests.log");
        initLog (logFile.getFullPathName().toStdString(), "web-manager tests\n");
        // The log secrecy tests need both settings: they look for encrypted debug entries in this
        // log.
        setLogEncryptionDisabled (false);
        setLogFileLevel (LogDebug);
        openLog();

        CurlLibrary::load();
        HttpThread::getInstance()->startThread();
        setDeviceCountProvider ([] { return attachedDevices.load(); });

        const auto stateDir = dataHome->getRoot().getChildFile ("memberservice-state");
        stateDir.createDirectory();
        const std::string script = std::string (LINKORA_SOURCE_DIR) + "/tools/memberservice/memberservice.py";
        // An early return leaves running false; each fixture test then fails in its own SetUp, and
        // TearDown skips the checks.
        if (! process.start ({ "python3", script, "--print-ports", "--stop-when-stdin-closes", "--state-dir", stateDir.getFullPathName().toStdString(),
                               "--data-home", dataHome->getRoot().getChildFile ("data").getFullPathName().toStdString() }))
            return;
        const auto info = parseJson (juce::String (process.readLine (60000)));
        if (! info.isObject())
            return;
        service.httpBase = "http://127.0.0.1:" + juce::String (info["http"].asInt());
        Options::getInstance()->setStringOption ("server", "local", OptionSource::CommandLine);
        WebServices::reset();
        // Set last, so that get() hands out no half-started service.
        running = true;
    }

    void TearDown() override
    {
        if (running)
            for (const auto& check : runEndChecks())
                check (service);
        process.stop();
        setDeviceCountProvider ({});
        HttpThread::deleteInstance();
        WebServices::reset();
        closeLog();
        dataHome.reset();
    }

    std::unique_ptr<ScopedDataHome> dataHome;
    juce::File logFile;
    ChildProcess process;
    MemberService service;
    bool running = false;
};

// The comma operator sets the pointer before registering; googletest then owns and deletes the
// object.
[[maybe_unused]] auto* const registered = (environment = new Environment(), ::testing::AddGlobalTestEnvironment (environment));
} // namespace

MemberService* MemberService::get() { return environment != nullptr && environment->running ? &environment->service : nullptr; }

juce::File getTestLogFile() { return environment != nullptr ? environment->logFile : juce::File(); }

void addRunEndCheck (std::function<void (MemberService&)> check) { runEndChecks().push_back (std::move (check)); }

// A null body sends no payload, and a request that does not finish in time yields a null value.
Json::Value MemberService::control (const char* method, const juce::String& path, const Json::Value& body)
{
    auto request = HttpRequestHandle::make (httpBase + path, HttpMethod::fromString (method), false);
    request->setHeader ("Content-Type", "application/json");
    if (! body.isNull())
        request->setPayload (Json::FastWriter().write (body));
    request->send();
    const bool done = waitForDone (*request, 20000);
    return done ? parseJson (request->getResponseText()) : Json::Value();
}

// The spec is copied and the service name added to it; the tests pass "*" to cover every service.
void MemberService::setFault (const juce::String& service, const Json::Value& spec)
{
    Json::Value body = spec;
    body["service"] = service.toStdString();
    control ("POST", "/_control/faults", body);
}

Json::Value MemberService::requests (const juce::String& service)
{
    return control ("GET", "/_control/requests?service=" + juce::URL::addEscapeChars (service, true));
}

void MemberServiceTest::SetUp()
{
    m_service = MemberService::get();
    ASSERT_NE (m_service, nullptr) << "the local member web service did not start";
    attachedDevices = 1;
    m_service->reset();
}

// Calls the step until it returns 0. On a timeout it records a failure, lets the test go on and
// returns the last non-zero result.
int drive (const std::function<int()>& step, int timeoutMs)
{
    int result = 0;
    if (! waitUntil ([&] { return (result = step()) == 0; }, timeoutMs))
        ADD_FAILURE() << "the routine did not end";
    return result;
}

Json::Value json (const char* text) { return parseJson (juce::String::fromUTF8 (text)); }

// Exceptions are thrown here as pointers, so each typed handler takes ownership and copies out the
// details before deleting. A call that throws nothing returns the default Thrown.
Thrown catchThrown (const std::function<void()>& call)
{
    Thrown thrown;
    try
    {
        call();
    }
    catch (WebException* caught)
    {
        const std::unique_ptr<WebException> e (caught);
        thrown.kind = Thrown::web;
        thrown.httpStatus = e->httpStatus;
        thrown.serviceId = e->serviceId;
        thrown.serviceErrorCode = e->serviceErrorCode;
    }
    catch (LinkoraException* caught)
    {
        const std::unique_ptr<LinkoraException> e (caught);
        thrown.kind = Thrown::linkora;
        thrown.code = e->getCode();
        thrown.subCode = e->getSubCode();
        thrown.message = e->what();
    }
    catch (...)
    {
        thrown.kind = Thrown::other;
    }
    return thrown;
}

// Only builds the spec; it takes effect once passed to setFault.
Json::Value rawAnswer (int status, const juce::String& text, const char* contentType)
{
    Json::Value spec (Json::objectValue);
    spec["status"] = status;
    spec["text"] = text.toStdString();
    spec["contentType"] = contentType;
    return spec;
}
} // namespace Linkora::Test
