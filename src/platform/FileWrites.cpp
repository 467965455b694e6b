#include "FileWrites.h"
#include "InjectedFaults.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// The error each armed fault (by its name) fails with; only the fault's count (InjectedFaults) says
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

juce::String refusedSync (const juce::File& folder, SyncOf which)
{
    return (which == SyncOf::folderItself ? "folder sync: " : "file sync in: ") + folder.getFullPathName();
}

void armFault (const juce::String& fault, int errorNumber, int count)
{
    {
        const std::lock_guard<std::mutex> lock (injectedLock);
        injectedErrors()[fault] = errorNumber;
    }
    InjectedFaults::arm (fault, count);
}

/** The error number of the armed `fault` (one occurrence used up), 0 when it is not armed. */
int takeFault (const juce::String& fault)
{
    if (! InjectedFaults::take (fault))
        return 0;
    const std::lock_guard<std::mutex> lock (injectedLock);
    const auto found = injectedErrors().find (fault);
    return found != injectedErrors().end() ? found->second : EIO;
}

/** fsync, or the failure a test armed for syncs of `which` kind in `folder`: as fsync, 0 or
    -1 with errno set, so that the caller's handling of a failure is the same for both. */
int syncOrInjected (int fd, const juce::File& folder, SyncOf which)
{
    if (InjectedFaults::anyArmed())
        if (const int injected = takeFault (refusedSync (folder, which)); injected != 0)
        {
            errno = injected;
            return -1;
        }
    return ::fsync (fd);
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
    if (error == 0 && syncOrInjected (fd, file.getParentDirectory(), SyncOf::filesIn) != 0)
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

int syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = syncOrInjected (fd, folder, SyncOf::folderItself) == 0 ? 0 : errno;
    ::close (fd);
    return error;
}

juce::File followLinks (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        return file;
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return file;
    return juce::File (juce::CharPointer_UTF8 (resolved));
}

void failFileWrites (const juce::File& target, int errorNumber, int count)
{
    armFault (refusedWrite (target), errorNumber, count);
}

int takeInjectedWriteFailure (const juce::File& target)
{
    // Outside tests nothing is armed: no name is made for the look.
    return InjectedFaults::anyArmed() ? takeFault (refusedWrite (target)) : 0;
}

void failSyncs (const juce::File& folder, SyncOf which, int errorNumber, int count)
{
    armFault (refusedSync (folder, which), errorNumber, count);
}
} // namespace Linkora::Platform
