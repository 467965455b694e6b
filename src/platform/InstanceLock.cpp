#include "InstanceLock.h"
#include "OutsideText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Linkora::Platform
{
InstanceLock::InstanceLock (const juce::File& path, Target target)
{
    // A folder is only read: flock needs an open descriptor, not a writable one.
    const int flags = target == Target::folder ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : O_RDWR | O_CREAT | O_CLOEXEC;
    const int fd = ::open (path.getFullPathName().toRawUTF8(), flags, 0600);
    if (fd < 0)
    {
        m_failure = textFromOutside (std::strerror (errno));  // in the user's locale and character set
        return;
    }
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close (fd);
        // Only a lock that somebody else holds means a second instance.
        if (error == EWOULDBLOCK)
            m_state = State::heldElsewhere;
        else
            m_failure = textFromOutside (std::strerror (error));
        return;
    }
    m_fd = fd;
    m_state = State::held;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close (m_fd);  // closing the descriptor releases the lock
}
} // namespace Linkora::Platform
