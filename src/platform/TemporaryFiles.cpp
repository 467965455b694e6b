/*
 * Creates and checks private files through direct system calls that refuse links in the path's
 * last component.
 */
#include "TemporaryFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Linkora::Platform
{
bool createNewPrivateFile (const juce::File& file)
{
    // O_EXCL makes the existence check and the creation one step, so no other process can slip a
    // file in between.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}

bool makePrivateProgram (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // Checking and changing through the same descriptor keeps both on one file, even if the path
    // is replaced meanwhile.
    const bool done = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
                      && ::fchmod (fd, 0700) == 0;
    ::close (fd);
    return done;
}

bool isOwnRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid();
}
} // namespace Linkora::Platform
