/*
 * Starts one Xvfb for the whole process on the first call of displayName. The constructor forks,
 * lets Xvfb choose a free display and blocks until its number arrives through a pipe. The
 * destructor ends the server and reaps it.
 */
#include "TestXServer.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Linkora::Test
{
const std::string& TestXServer::displayName()
{
    static TestXServer server;
    return server.m_name;
}

TestXServer::TestXServer()
{
    int fds[2];
    // A plain pipe without close-on-exec, because Xvfb must inherit the write end.
    if (::pipe (fds) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0)
    {
        ::close (fds[0]);
        // Xvfb reports each display number it finds taken; the tests' output needs none of it.
        const int quiet = ::open ("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2 (quiet, STDERR_FILENO);
        const std::string fd = std::to_string (fds[1]);
        ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                  static_cast<char*> (nullptr));
        ::_exit (127);
    }
    ::close (fds[1]);
    char number[16] = {};
    ssize_t got = 0;
    while (m_pid > 0 && got < static_cast<ssize_t> (sizeof number - 1))
    {
        // The number may arrive in pieces, so reading goes on until a piece ends in a newline. If
        // Xvfb cannot be run, the child's exit closes the last write end and read returns 0.
        const ssize_t n = ::read (fds[0], number + got, sizeof number - 1 - static_cast<size_t> (got));
        if (n <= 0 || number[got + n - 1] == '\n')
        {
            got += n > 0 ? n : 0;
            break;
        }
        got += n;
    }
    ::close (fds[0]);
    // The closing newline is dropped: "99\n" is 3 bytes and gives ":99".
    if (got > 0)
        m_name = ":" + std::string (number, static_cast<size_t> (got - 1));
}

TestXServer::~TestXServer()
{
    if (m_pid > 0)
    {
        ::kill (m_pid, SIGTERM);
        ::waitpid (m_pid, nullptr, 0);
    }
}
} // namespace Linkora::Test
