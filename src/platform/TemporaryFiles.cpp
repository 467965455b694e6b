#include "TemporaryFiles.h"

#include <fcntl.h>
#include <unistd.h>

namespace Linkora::Platform
{
bool createNewPrivateFile (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}
} // namespace Linkora::Platform
