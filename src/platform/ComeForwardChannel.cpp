#include "ComeForwardChannel.h"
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
} // namespace

ComeForwardChannel::ComeForwardChannel (const juce::File& pipe) : m_pipe (pipe)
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
    // message loop is woken only by a request.
    m_fd = ::open (path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        m_failure = systemError (errno);
}

ComeForwardChannel::~ComeForwardChannel()
{
    if (m_fd >= 0)
    {
        ::close (m_fd);
        ::unlink (m_pipe.getFullPathName().toRawUTF8());
    }
}

bool ComeForwardChannel::takeRequests()
{
    bool any = false;
    char buffer[64];
    while (m_fd >= 0 && ::read (m_fd, buffer, sizeof (buffer)) > 0)
        any = true;
    return any;
}

bool ComeForwardChannel::ask (const juce::File& pipe, juce::String& failure)
{
    // Writing never blocks: a pipe that nobody reads fails at once (ENXIO), a plain file of
    // that name is refused, and a full pipe already holds a request.
    const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        failure = errno == ENXIO ? juce::String ("it does not listen") : systemError (errno);
        return false;
    }
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISFIFO (info.st_mode))
    {
        ::close (fd);
        failure = "its request pipe is no pipe";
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
