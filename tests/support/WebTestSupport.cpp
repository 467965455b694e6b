/*
 * Runs the servers that the web tests talk to and holds the helpers that send requests and read
 * the echoed answers. ChildProcess starts a program with pipes on its standard input and output;
 * EchoServer learns its ports from the first line its script prints, and TinyProxy watches the
 * proxy's log for readiness. The scoped classes change an environment variable or an option and
 * put the earlier value back, so those for the same name must end in reverse order.
 */
#include "WebTestSupport.h"
#include "DeadlineScale.h"

#include "core/Options.h"
#include "web/HttpThread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace Linkora::Test
{
bool ChildProcess::start (const std::vector<std::string>& arguments)
{
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other children, where a stray copy of the write end
    // would hold this child's input open after stop() closes it. The copies made by dup2 on 0 and
    // 1 do not carry the flag, so the child keeps those.
    if (pipe2 (in, O_CLOEXEC) != 0)
        return false;
    if (pipe2 (out, O_CLOEXEC) != 0)
    {
        ::close (in[0]);
        ::close (in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, out[1], 1);

    // The pointers lead into `arguments`, which outlives the spawn; the list must end with a null
    // pointer.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    const int rc = posix_spawnp (&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (in[0]);
    ::close (out[1]);
    if (rc != 0)
    {
        // The id is not specified after a failed spawn, and stop() signals any id above 0.
        m_pid = -1;
        ::close (in[1]);
        ::close (out[0]);
        return false;
    }
    m_stdin = in[1];
    m_stdout = out[0];
    return true;
}

// Returns the next line without its newline and keeps the bytes after it for the next call: if
// "a\nb" arrives, this call gives "a" and "b" stays in m_buffer. An empty answer can mean a blank
// line, the deadline or the end of the output. The deadline is taken as given, so a caller that
// wants it stretched scales it first.
std::string ChildProcess::readLine (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        const auto newline = m_buffer.find ('\n');
        if (newline != std::string::npos)
        {
            auto line = m_buffer.substr (0, newline);
            m_buffer.erase (0, newline + 1);
            return line;
        }
        const auto now = juce::Time::getMillisecondCounter();
        if (m_stdout < 0 || now >= deadline)
            return {};
        pollfd pfd { m_stdout, POLLIN, 0 };
        // A timeout or an interrupted poll goes back to the top, where the clock decides whether
        // to give up.
        if (::poll (&pfd, 1, (int) (deadline - now)) <= 0)
            continue;
        char chunk[512];
        const auto n = ::read (m_stdout, chunk, sizeof (chunk));
        if (n <= 0)
            return {};
        m_buffer.append (chunk, (size_t) n);
    }
}

// Closes the child's input, asks it to end, reaps it and closes its output last. Each handle is
// set to -1 once dealt with, so a repeated call, or one before start, does nothing.
void ChildProcess::stop()
{
    if (m_stdin >= 0)
        ::close (m_stdin);
    m_stdin = -1;
    if (m_pid > 0)
    {
        ::kill (m_pid, SIGTERM);
        // waitpid gives the id only once the child has been reaped. From then on the system may
        // reuse that id, so m_pid is cleared at once and no later signal can reach a stranger.
        int status = 0;
        // Up to 5 s, then SIGKILL to the same id.
        if (waitUntil ([&] { return ::waitpid (m_pid, &status, WNOHANG) == m_pid; }, 5000, 50))
            m_pid = -1;
        if (m_pid > 0)
        {
            ::kill (m_pid, SIGKILL);
            ::waitpid (m_pid, &status, 0);
            m_pid = -1;
        }
    }
    if (m_stdout >= 0)
        ::close (m_stdout);
    m_stdout = -1;
}

//==============================================================================
bool EchoServer::start()
{
    const std::string script = std::string (LINKORA_SOURCE_DIR) + "/tests/web/echo_server.py";
    if (! process.start ({ "python3", script }))
        return false;
    // Its certificates are made as it starts: on a machine busy with other work that takes
    // longer, as every deadline of the suite does.
    const auto line = process.readLine ((int) (30000 * deadlineScale()));
    // A line that is empty because the script failed or took too long does not parse, and the null
    // value that comes back is no object.
    const auto info = parseJson (juce::String (line));
    if (! info.isObject())
        return false;
    httpPort = info["http"].asInt();
    elsewherePort = info["http_elsewhere"].asInt();
    httpsPort = info["https"].asInt();
    wrongNamePort = info["https_wrongname"].asInt();
    blackholePort = info["blackhole"].asInt();
    caFile = info["ca"].asString();
    // Only these two ports decide success; another port missing from the line reads as 0.
    return httpPort > 0 && httpsPort > 0;
}

juce::String EchoServer::httpUrl (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (httpPort) + path;
}

juce::String EchoServer::elsewhereUrl (const juce::String& path) const
{
    return "http://127.0.0.2:" + juce::String (elsewherePort) + path;
}

juce::String EchoServer::httpsUrl (const juce::String& path) const
{
    return "https://127.0.0.1:" + juce::String (httpsPort) + path;
}

bool TinyProxy::start (const juce::File& folder)
{
    folder.createDirectory();
    // The port is found free and then handed to tinyproxy, so another process may take
    // it in between: try again with a new port until our own tinyproxy listens.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // Ends the proxy of the previous attempt, which may still run without having become ready.
        process.stop();
        port = findFreePort();
        // A log for each attempt, so that an earlier attempt's "Accepting connections" is not
        // taken for this one's.
        logFile = folder.getChildFile ("tinyproxy-" + juce::String (attempt) + ".log");
        const auto config = folder.getChildFile ("tinyproxy.conf");
        juce::String text;
        text << "Port " << port << "\n"
             << "Listen 127.0.0.1\n"
             << "Timeout 60\n"
             << "LogFile \"" << logFile.getFullPathName() << "\"\n"
             << "LogLevel Info\n"
             << "MaxClients 50\n"
             << "Allow 127.0.0.1\n"
             << "ViaProxyName \"linkora-test-proxy\"\n";
        if (! config.replaceWithText (text, false, false, "\n"))
            return false;
        if (! process.start ({ "/usr/bin/tinyproxy", "-d", "-c", config.getFullPathName().toStdString() }))
            return false;
        // Ready when its own log says it accepts connections; gone when it exited.
        bool exited = false;
        const auto readyOrGone = [&] {
            int status = 0;
            exited = ::waitpid (process.getPid(), &status, WNOHANG) == process.getPid();
            return exited || logFile.loadFileAsString().contains ("Accepting connections");
        };
        // An exit outweighs the log: a proxy that wrote the line and then ended does not count as
        // ready.
        if (waitUntil (readyOrGone, 5000, 50) && ! exited)
            return true;
        // The waitpid above has already reaped this child, so the stop() of the next attempt must
        // not signal its old id.
        if (exited)
            process.forget();
    }
    return false;
}

int findFreePort()
{
    // Binding to port 0 lets the system choose a free port, which getsockname then reads back.
    // Closing the socket frees it again, so the number is a hint and not a reservation; 0 means
    // that none was found.
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    int port = 0;
    if (::bind (fd, (sockaddr*) &address, sizeof (address)) == 0 && ::getsockname (fd, (sockaddr*) &address, &length) == 0)
        port = ntohs (address.sin_port);
    ::close (fd);
    return port;
}

//==============================================================================
bool waitForDone (const HttpRequest& request, int timeoutMs)
{
    return waitUntil ([&request] { return request.isDone(); }, timeoutMs);
}

Json::Value parseJson (const juce::String& text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader (builder.newCharReader());
    Json::Value value;
    const auto s = text.toStdString();
    // Text that is not valid JSON gives a null value rather than whatever was parsed before the
    // error.
    if (! reader->parse (s.data(), s.data() + s.size(), &value, nullptr))
        return Json::Value();
    return value;
}

Json::Value sendAndEcho (HttpRequest& request, int timeoutMs)
{
    request.send();
    // A null result stands for a request that did not finish in time as well as for a response
    // that is not JSON.
    if (! waitForDone (request, timeoutMs))
        return Json::Value();
    return parseJson (request.getResponseText());
}

juce::StringArray echoedHeader (const Json::Value& echo, const juce::String& name)
{
    // The echo lists headers as pairs of name and value, so a header sent twice gives two entries,
    // in the order listed. Names match in any case.
    juce::StringArray values;
    if (echo.isObject() && echo["headers"].isArray())
        for (const auto& pair : echo["headers"])
            if (juce::String (pair[0].asString()).equalsIgnoreCase (name))
                values.add (juce::String::fromUTF8 (pair[1].asCString()));
    return values;
}

//==============================================================================
ScopedEnv::ScopedEnv (const char* name, const char* value) : m_name (name)
{
    // The old value is copied before setenv, which may invalidate the pointer from getenv. A null
    // `value` unsets the variable for the object's lifetime.
    if (const char* old = std::getenv (name))
    {
        m_had = true;
        m_old = old;
    }
    if (value != nullptr)
        ::setenv (name, value, 1);
    else
        ::unsetenv (name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        ::setenv (m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv (m_name.c_str());
}

ScopedIntOption::ScopedIntOption (const char* name, int value)
    : m_name (name), m_old (Options::getInstance()->getIntOption (name))
{
    // The initialisers have already read the old value, which this call overwrites.
    Options::getInstance()->setIntOption (m_name, value, OptionSource::CommandLine);
}

ScopedIntOption::~ScopedIntOption()
{
    Options::getInstance()->setIntOption (m_name, m_old, OptionSource::CommandLine);
}

ScopedStringOption::ScopedStringOption (const char* name, const juce::String& value)
    : m_name (name), m_old (Options::getInstance()->getStringOption (name))
{
    Options::getInstance()->setStringOption (m_name, value, OptionSource::CommandLine);
}

ScopedStringOption::~ScopedStringOption()
{
    Options::getInstance()->setStringOption (m_name, m_old, OptionSource::CommandLine);
}
} // namespace Linkora::Test
