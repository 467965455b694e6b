#include "FileWrites.h"
#include "InjectedFaults.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Linkora::Platform
{
namespace
{
std::mutex injectedLock;

// The error each armed file's writes fail with; only the fault's count (InjectedFaults) says
// whether it is still armed, so an entry left after a test has no effect.
std::map<juce::String, int>& injectedErrors()
{
    static std::map<juce::String, int> errors;
    return errors;
}

juce::String refusedWrite (const juce::File& target)
{
    return "file write: " + target.getFullPathName();
}
} // namespace

int writeNewFile (const juce::File& file, const void* data, size_t size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    const auto* next = static_cast<const char*> (data);
    size_t left = size;
    while (left > 0 && error == 0)
    {
        const ssize_t written = ::write (fd, next, left);
        if (written > 0)
        {
            next += written;
            left -= (size_t) written;
        }
        else if (written < 0 && errno != EINTR)
            error = errno;
        else if (written == 0)
            error = EIO;   // a write that takes nothing and says nothing would loop for ever
    }
    // Some file systems find out about a full disk only when the data goes down (fsync, close).
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;
    if (::close (fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

int moveOver (const juce::File& from, const juce::File& to)
{
    if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return errno;
    return 0;
}

bool fileEndsWithinALine (int fd)
{
    // The descriptor may be for appending only: the file is opened again for reading through it.
    const std::string path = "/proc/self/fd/" + std::to_string (fd);
    const int reader = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reader < 0)
        return true;
    struct stat info {};
    char last = '\n';
    bool within = true;
    if (::fstat (reader, &info) == 0 && S_ISREG (info.st_mode))
        within = info.st_size > 0 && (::pread (reader, &last, 1, info.st_size - 1) != 1 || last != '\n');
    ::close (reader);
    return within;
}

void failFileWrites (const juce::File& target, int errorNumber, int count)
{
    {
        const std::lock_guard<std::mutex> lock (injectedLock);
        injectedErrors()[target.getFullPathName()] = errorNumber;
    }
    InjectedFaults::arm (refusedWrite (target), count);
}

int takeInjectedWriteFailure (const juce::File& target)
{
    // Outside tests nothing is armed: no name is made for the look.
    if (! InjectedFaults::anyArmed() || ! InjectedFaults::take (refusedWrite (target)))
        return 0;
    const std::lock_guard<std::mutex> lock (injectedLock);
    const auto found = injectedErrors().find (target.getFullPathName());
    return found != injectedErrors().end() ? found->second : EIO;
}
} // namespace Linkora::Platform
