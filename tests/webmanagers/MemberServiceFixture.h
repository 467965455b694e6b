#pragma once

// The local member web service (tools/memberservice) for the web-manager tests: started
// once per test program with the program's data folder isolated, the catalogue "local"
// chosen, the HTTP worker running and the log written to a file of its own.

#include "TestSupport.h"
#include "web/HttpRequest.h"
#include "core/WebException.h"
#include "core/LinkoraException.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>

namespace Linkora::Test
{
class MemberService
{
public:
    /** The running service (nullptr when it could not be started). */
    static MemberService* get();

    /** A control call (JSON in and out) on the service's HTTP listener. */
    Json::Value control (const char* method, const juce::String& path, const Json::Value& body = Json::Value());
    void reset() { control ("POST", "/_control/reset"); }
    /** Sets the fault of a service: {"status", "body", "text", "errorCode", "delay", ...}. */
    void setFault (const juce::String& service, const Json::Value& spec);
    /** Every recorded request of a service. */
    Json::Value requests (const juce::String& service);

    juce::String httpBase;
};

/** The number of attached devices the web routines see. */
extern std::atomic<int> attachedDevices;

/** The log file the tests write. */
juce::File getTestLogFile();

/** Registers a check that runs once after the last test of the program, while the
    service still runs (a failure there fails the program). */
void addRunEndCheck (std::function<void (MemberService&)> check);

/** A fixture that resets the service and attaches one device before each test. */
class MemberServiceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { attachedDevices = 1; }

    MemberService& service() { return *m_service; }

private:
    MemberService* m_service = nullptr;
};

/** Calls the routine until it answers 0; fails the test after the time-out. */
int drive (const std::function<int()>& step, int timeoutMs = 20000);

/** A JSON value from a text literal. */
Json::Value json (const char* text);

/** What a call threw. */
struct Thrown
{
    enum Kind { nothing, web, linkora, other } kind = nothing;
    int httpStatus = 0, serviceId = 0, serviceErrorCode = 0;
    int code = 0, subCode = 0;
    juce::String message;
};

/** Runs `call`, catching (and deleting) the program's exceptions. */
Thrown catchThrown (const std::function<void()>& call);

/** A JSON raw-text fault: the service answers `text` with the status. */
Json::Value rawAnswer (int status, const juce::String& text, const char* contentType = "application/json");
} // namespace Linkora::Test
