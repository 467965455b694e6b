#include "RegularFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Linkora::Platform
{
namespace
{
const char* describeKind (mode_t mode)
{
    if (S_ISFIFO (mode))
        return "a FIFO";
    if (S_ISDIR (mode))
        return "a folder";
    if (S_ISLNK (mode))
        return "a symbolic link";
    if (S_ISSOCK (mode))
        return "a socket";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "a device";
    return "no regular file";
}

juce::String unreadableBecause (int error) { return juce::String ("unreadable: ") + juce::String (std::strerror (error)); }

RegularFileRead refusal (RegularFileRead::Outcome outcome, const juce::String& reason)
{
    RegularFileRead result;
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

/** The descriptor closed whichever way the read ends. */
struct Descriptor
{
    explicit Descriptor (int fd) : value (fd) {}
    ~Descriptor()
    {
        if (value >= 0)
            ::close (value);
    }
    const int value;
    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

bool isLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

/** Why open() failed, in the words of the log: a link that leads nowhere (or round in a loop)
    is no file of ours, where a name with nothing there is simply missing. */
RegularFileRead openFailure (const juce::File& file, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return isLink (file) ? refusal (RegularFileRead::Outcome::notRegular, "a symbolic link")
                             : refusal (RegularFileRead::Outcome::missing, "missing");
    if (error == ELOOP)
        return refusal (RegularFileRead::Outcome::notRegular, "a symbolic link");
    if (error == ENXIO)   // a FIFO opened for writing without a reader; never for reading
        return refusal (RegularFileRead::Outcome::notRegular, "a FIFO");
    return refusal (RegularFileRead::Outcome::unreadable, unreadableBecause (error));
}

/** Which bytes of a file longer than the reader's bound are read. */
enum class Part
{
    whole,   ///< none: the file is refused
    start,   ///< its first bytes
    end      ///< its last bytes
};

RegularFileRead tooLargeFor (size_t maxBytes)
{
    return refusal (RegularFileRead::Outcome::tooLarge, "longer than " + juce::String ((juce::uint64) maxBytes) + " bytes");
}

RegularFileRead readBounded (const juce::File& file, size_t maxBytes, Part part)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and a device is not
    // woken. O_NOCTTY: a terminal never becomes ours. A link is followed (a user may keep a
    // settings file elsewhere), and what it leads to is judged on the descriptor like the rest.
    const Descriptor fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.value < 0)
        return openFailure (file, errno);

    struct stat info {};
    if (::fstat (fd.value, &info) != 0)
        return refusal (RegularFileRead::Outcome::unreadable, unreadableBecause (errno));
    if (! S_ISREG (info.st_mode))
        return refusal (RegularFileRead::Outcome::notRegular, describeKind (info.st_mode));
    const auto size = (unsigned long long) std::max<off_t> (info.st_size, 0);
    if (size > (unsigned long long) maxBytes)
    {
        if (part == Part::whole)
            return tooLargeFor (maxBytes);
        if (part == Part::end && ::lseek (fd.value, (off_t) (size - maxBytes), SEEK_SET) < 0)
            return refusal (RegularFileRead::Outcome::unreadable, unreadableBecause (errno));
    }

    // The size is a first guess: the file may grow while it is read, or say it is empty when
    // it is not, so the bound is kept as the bytes arrive.
    RegularFileRead result;
    result.outcome = RegularFileRead::Outcome::read;
    result.bytes.ensureSize ((size_t) std::min (size, (unsigned long long) maxBytes));
    {
        juce::MemoryOutputStream out (result.bytes, false);   // sizes the block as it goes
        char buffer[65536];
        size_t total = 0;
        for (;;)
        {
            const ssize_t got = ::read (fd.value, buffer, sizeof (buffer));
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return refusal (RegularFileRead::Outcome::unreadable, unreadableBecause (errno));
            }
            if (got == 0)
                break;
            const size_t room = maxBytes - total;
            if ((size_t) got > room)
            {
                if (part == Part::whole)
                    return tooLargeFor (maxBytes);
                out.write (buffer, room);
                result.cut = true;
                break;
            }
            total += (size_t) got;
            out.write (buffer, (size_t) got);
        }
    }
    result.cut = result.cut || size > (unsigned long long) maxBytes;
    return result;
}
} // namespace

RegularFileRead readRegularFile (const juce::File& file, size_t maxBytes) { return readBounded (file, maxBytes, Part::whole); }

RegularFileRead readRegularFileStart (const juce::File& file, size_t maxBytes) { return readBounded (file, maxBytes, Part::start); }

RegularFileRead readRegularFileEnd (const juce::File& file, size_t maxBytes) { return readBounded (file, maxBytes, Part::end); }

int openRegularFileToAppend (const juce::File& file, juce::String* whyNot)
{
    const juce::String name = file.getFullPathName();
    const char* path = name.toRawUTF8();
    const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A link is followed as for every other file of the program. Only a name with nothing there
    // is made: O_EXCL never makes the missing target of a link, nor takes a name that turned up
    // meanwhile, which is then opened and judged like the rest.
    int fd = ::open (path, flags);
    if (fd < 0 && errno == ENOENT && ! isLink (file))
    {
        fd = ::open (path, flags | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST)
            fd = ::open (path, flags);
    }
    if (fd < 0)
    {
        const int error = errno;
        if (whyNot != nullptr)
        {
            // Opened for writing, a folder answers EISDIR and a FIFO without a reader ENXIO.
            const auto failure = openFailure (file, error);
            *whyNot = error == EISDIR ? juce::String ("a folder")
                    : failure.outcome == RegularFileRead::Outcome::notRegular ? failure.reason
                                                                                : juce::String (std::strerror (error));
        }
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        if (whyNot != nullptr)
            *whyNot = describeKind (info.st_mode);
        ::close (fd);
        errno = 0;
        return -1;
    }
    // Writes to a regular file never wait for room; the flag only kept the open from blocking.
    ::fcntl (fd, F_SETFL, O_WRONLY | O_APPEND);
    return fd;
}

juce::String describeNonRegularFile (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return S_ISREG (info.st_mode) ? juce::String() : juce::String (describeKind (info.st_mode));
    // Nothing there, or a link that leads nowhere.
    return isLink (file) ? "a symbolic link" : juce::String();
}
} // namespace Linkora::Platform
