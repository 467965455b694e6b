#include "Processes.h"
#include "OutsideText.h"
#include "PrivateFiles.h"
#include "ThreadStarts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <string>
#include <vector>
#include <unistd.h>

extern char** environ;

namespace Linkora::Platform
{
namespace
{
juce::String baseName (const juce::String& path) { return path.fromLastOccurrenceOf ("/", false, false); }

// The name a process runs under: the file name of its executable, or its command name
// when the executable link cannot be read (another user's process). Any process may name
// itself with any bytes, so every name goes through the checked conversion.
juce::String readProcessName (const juce::File& processFolder)
{
    const juce::String target = linkTargetText (processFolder.getChildFile ("exe"));
    if (target.isNotEmpty())
        return baseName (target.upToLastOccurrenceOf (" (deleted)", false, false));
    return textFromFile (processFolder.getChildFile ("comm")).trim();
}

// The base names of a process's first two arguments. A program that is a script runs as
// its interpreter, with a command name cut to 15 characters; its path is one of these.
juce::StringArray readArgumentNames (const juce::File& processFolder)
{
    std::ifstream stream (processFolder.getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
    juce::StringArray names;
    std::string argument;
    while (names.size() < 2 && std::getline (stream, argument, '\0'))
        names.add (baseName (textFromOutside (argument)));
    return names;
}

bool runsUnderName (const juce::File& processFolder, const juce::String& name)
{
    if (readProcessName (processFolder).equalsIgnoreCase (name))
        return true;
    for (const auto& argumentName : readArgumentNames (processFolder))
        if (argumentName.equalsIgnoreCase (name))
            return true;
    return false;
}
} // namespace

bool isProcessRunning (const juce::String& executableName, const juce::File& procFolder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (procFolder, false, "*", juce::File::findDirectories))
    {
        const juce::File folder = entry.getFile();
        if (! folder.getFileName().containsOnly ("0123456789"))
            continue;
        if (runsUnderName (folder, executableName))
            return true;
    }
    return false;
}

ArgumentVector::ArgumentVector (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
        m_texts.push_back (argument.toStdString());
    for (auto& text : m_texts)
        m_pointers.push_back (text.data());
    m_pointers.push_back (nullptr);
}

namespace
{
    /** Marks every descriptor above the standard three close-on-exec, in a child between fork
        and exec (only calls that are safe there). The program holds descriptors that were
        opened without that flag (the toolkit's socket pairs, the live connection to the
        service), and a started program has no business with them; the pipe that reports a
        failed exec stays usable until the exec. */
    void closeOnExecAboveStandardThree()
    {
        if (::close_range (3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
            return;
        // A kernel without close_range: each listed descriptor on its own.
        const int folder = ::open ("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return;
        alignas (8) char buffer[4096];
        long got;
        while ((got = ::syscall (SYS_getdents64, folder, buffer, sizeof buffer)) > 0)
        {
            for (long offset = 0; offset < got;)
            {
                // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
                unsigned short length;
                std::memcpy (&length, buffer + offset + 16, sizeof length);
                const char* name = buffer + offset + 19;
                int fd = 0;
                bool number = *name != 0;
                for (const char* c = name; *c != 0; ++c)
                {
                    number = number && *c >= '0' && *c <= '9';
                    fd = fd * 10 + (*c - '0');
                }
                if (number && fd > 2 && fd != folder)
                    ::fcntl (fd, F_SETFD, FD_CLOEXEC);
                offset += length;
            }
        }
        ::close (folder);
    }

    /** Starts argv[0] (a path, or a name looked up on PATH) with the other arguments as they
        stand, with the file-creation mask the program itself was started with, and reaps it
        when it ends without anyone waiting for it. True once the program runs: a program that
        cannot be executed is reported through a pipe that closes on exec. */
    bool spawnDetached (const juce::StringArray& arguments, bool searchPath)
    {
        ArgumentVector argv (arguments);
        int report[2];
        if (::pipe2 (report, O_CLOEXEC) != 0)
            return false;
        const mode_t mask = inheritedFileMask();
        const pid_t child = ::fork();
        if (child < 0)
        {
            ::close (report[0]);
            ::close (report[1]);
            return false;
        }
        if (child == 0)
        {
            // Only calls that are safe after fork in a threaded process, up to the exec.
            ::umask (mask);
            closeOnExecAboveStandardThree();
            if (searchPath)
                ::execvp (argv.get()[0], argv.get());
            else
                ::execv (argv.get()[0], argv.get());
            const int failure = errno;
            [[maybe_unused]] const auto written = ::write (report[1], &failure, sizeof failure);
            ::_exit (127);
        }
        ::close (report[1]);
        int failure = 0;
        ssize_t got;
        do
            got = ::read (report[0], &failure, sizeof failure);
        while (got < 0 && errno == EINTR);
        ::close (report[0]);
        if (got > 0)
        {
            int status = 0;
            ::waitpid (child, &status, 0);
            return false;
        }

        // Nobody waits for the program, but it must not linger as our zombie when it ends
        // first: a detached thread reaps it. Without a thread to be had the program still
        // runs; it is then reaped only when this one ends.
        startDetachedThread ("process reaper", [child] {
            int status = 0;
            ::waitpid (child, &status, 0);
        });
        return true;
    }
} // namespace

bool startProcess (const juce::File& executable, const juce::StringArray& arguments)
{
    if (! executable.existsAsFile())
        return false;
    juce::StringArray all (executable.getFullPathName());
    all.addArray (arguments);
    return spawnDetached (all, false);
}

bool startProgram (const juce::StringArray& arguments)
{
    return ! arguments.isEmpty() && arguments[0].isNotEmpty() && spawnDetached (arguments, true);
}
} // namespace Linkora::Platform
