#pragma once

// Support for the web-stack tests: child processes (the Python echo server, tinyproxy),
// waiting for requests, reading the echo server's answers.

#include "TestSupport.h"
#include "web/HttpRequest.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <sys/types.h>
#include <string>
#include <vector>

namespace Linkora::Test
{
/** A child process started with posix_spawnp, its stdin and stdout on pipes. Stopped
    (stdin closed, SIGTERM to its own id, waited for) by stop() or the destructor. */
class ChildProcess
{
public:
    ~ChildProcess() { stop(); }
    bool start (const std::vector<std::string>& arguments);
    /** One line of its stdout (without the newline); "" after the time-out. */
    std::string readLine (int timeoutMs);
    void stop();
    pid_t getPid() const { return m_pid; }
    /** The process was already waited for: stop() only closes the pipes. */
    void forget() { m_pid = -1; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1, m_stdout = -1;
    std::string m_buffer;
};

/** The echo server (tests/web/echo_server.py). */
struct EchoServer
{
    bool start();
    void stop() { process.stop(); }
    juce::String httpUrl (const juce::String& path) const;
    juce::String httpsUrl (const juce::String& path) const;
    /** Plain HTTP on 127.0.0.2: another origin on this machine. */
    juce::String elsewhereUrl (const juce::String& path) const;

    ChildProcess process;
    int httpPort = 0, elsewherePort = 0, httpsPort = 0, wrongNamePort = 0, blackholePort = 0;
    juce::String caFile;
};

/** tinyproxy on 127.0.0.1 with a generated configuration, logging to a file. */
struct TinyProxy
{
    bool start (const juce::File& folder);
    void stop() { process.stop(); }
    juce::String readLog() const { return logFile.loadFileAsString(); }

    ChildProcess process;
    int port = 0;
    juce::File logFile;
};

/** A free TCP port on 127.0.0.1 (bound to port 0, then released). */
int findFreePort();

/** Waits until the request is done; false after the time-out. */
bool waitForDone (const HttpRequest& request, int timeoutMs = 20000);

/** Sends, waits, parses the JSON echo. The request stays with the caller. */
Json::Value sendAndEcho (HttpRequest& request, int timeoutMs = 20000);

Json::Value parseJson (const juce::String& text);

/** Every value of the echoed request header `name` (letter case ignored). */
juce::StringArray echoedHeader (const Json::Value& echo, const juce::String& name);

/** Sets or clears (empty value) an environment variable for the scope's lifetime. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const char* value);
    ~ScopedEnv();

private:
    std::string m_name, m_old;
    bool m_had = false;
};

/** Sets an int/string option from the command line and puts the default back afterwards. */
class ScopedIntOption
{
public:
    ScopedIntOption (const char* name, int value);
    ~ScopedIntOption();

private:
    juce::String m_name;
    int m_old;
};

class ScopedStringOption
{
public:
    ScopedStringOption (const char* name, const juce::String& value);
    ~ScopedStringOption();

private:
    juce::String m_name, m_old;
};
} // namespace Linkora::Test
