#include "RequestPipe.h"
#include "OutsideText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Linkora::Platform
{
namespace
{
juce::String systemError (int error) { return textFromOutside (std::strerror (error)); }

/** A pipe that belongs to this user: anyone who can write in the folder could put another
    user's pipe (or a file) in its place. */
bool isOwnPipe (int fd)
{
    struct stat info {};
    return ::fstat (fd, &info) == 0 && S_ISFIFO (info.st_mode) && info.st_uid == ::geteuid();
}
} // namespace

RequestPipe::RequestPipe (const juce::File& pipe) : m_pipe (pipe)
{
    const std::string path = pipe.getFullPathName().toStdString();
    // Whatever is left there (an earlier run's pipe, or anything else of that name) goes:
    // only the holder of the instance lock makes this channel.
    ::unlink (path.c_str());
    if (::mkfifo (path.c_str(), 0600) != 0)
    {
        m_failure = systemError (errno);
        return;
    }
    // Read and write: the pipe then never reports an end when a writer closes it, so the
    // message loop is woken only by a request. Never through a link put there meanwhile.
    m_fd = ::open (path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        m_failure = systemError (errno);
    else if (! isOwnPipe (m_fd))
    {
        ::close (m_fd);
        m_fd = -1;
        m_failure = "its request pipe is no pipe of ours";
    }
}

RequestPipe::~RequestPipe()
{
    if (m_fd >= 0)
    {
        ::close (m_fd);
        ::unlink (m_pipe.getFullPathName().toRawUTF8());
    }
}

bool RequestPipe::takeRequests()
{
    bool any = false;
    char buffer[64];
    while (m_fd >= 0 && ::read (m_fd, buffer, sizeof (buffer)) > 0)
        any = true;
    return any;
}

bool RequestPipe::ask (const juce::File& pipe, juce::String& failure)
{
    // Writing never blocks: a pipe that nobody reads fails at once (ENXIO), and a full pipe
    // already holds a request. A link in its place is not followed (ELOOP), and anything but
    // a pipe of this user is refused before a byte is written.
    const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        failure = errno == ENXIO ? juce::String ("it does not listen") : systemError (errno);
        return false;
    }
    if (! isOwnPipe (fd))
    {
        ::close (fd);
        failure = "its request pipe is no pipe of ours";
        return false;
    }
    const char request = '!';
    const ssize_t written = ::write (fd, &request, 1);
    const int error = errno;
    ::close (fd);
    if (written == 1 || error == EAGAIN)
        return true;
    failure = systemError (error);
    return false;
}
} // namespace Linkora::Platform
