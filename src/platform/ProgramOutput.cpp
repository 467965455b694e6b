#include "ProgramOutput.h"
#include "OutsideText.h"
#include "Processes.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Linkora::Platform
{
namespace
{
/** Closes a descriptor once, whichever way the function leaves. */
struct Descriptor
{
    int fd = -1;
    ~Descriptor() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }
};

int millisecondsLeft (juce::uint32 deadline)
{
    return (int) (deadline - juce::Time::getMillisecondCounter());
}

/** Waits for the child to end until the deadline, then kills it; reaps it either way.
    True when it exited by itself with status 0. */
bool reap (pid_t pid, juce::uint32 deadline)
{
    int status = 0;
    for (;;)
    {
        const pid_t ended = ::waitpid (pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;
        if (ended < 0 && errno != EINTR)
            return false;
        if (millisecondsLeft (deadline) <= 0)
            break;
        juce::Thread::sleep (5);
    }
    ::kill (pid, SIGKILL);
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    return false;
}
} // namespace

std::optional<juce::String> readProgramOutput (const juce::StringArray& arguments, int timeLimitMs, size_t maxOutputBytes)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return std::nullopt;

    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return std::nullopt;
    Descriptor readEnd { fds[0] }, writeEnd { fds[1] };

    ArgumentVector argv (arguments);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init (&actions) != 0)
        return std::nullopt;
    ::posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2 (&actions, writeEnd.fd, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours: the program holds descriptors opened without close-on-exec.
    ::posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp (&pid, argv.get()[0], &actions, nullptr, argv.get(), environ);
    ::posix_spawn_file_actions_destroy (&actions);
    writeEnd.reset();  // only the child writes; its exit then ends our reads
    if (spawned != 0)
        return std::nullopt;

    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeLimitMs);
    std::string output;
    for (;;)
    {
        const int left = millisecondsLeft (deadline);
        if (left <= 0)
            break;
        pollfd watched { readEnd.fd, POLLIN, 0 };
        const int ready = ::poll (&watched, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read (readEnd.fd, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (output.size() < maxOutputBytes)
            output.append (buffer, juce::jmin ((size_t) got, maxOutputBytes - output.size()));
    }
    readEnd.reset();

    if (! reap (pid, deadline))
        return std::nullopt;
    return textFromOutside (output);
}
} // namespace Linkora::Platform
