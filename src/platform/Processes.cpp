#include "Processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

extern char** environ;

namespace Linkora::Platform
{
namespace
{
// The name a process runs under: the file name of its executable, or its command name
// when the executable link cannot be read (another user's process).
juce::String readProcessName (const juce::File& processFolder)
{
    const juce::File exe = processFolder.getChildFile ("exe");
    const juce::String target = exe.getLinkedTarget().getFullPathName();
    if (target.isNotEmpty() && target != exe.getFullPathName())
        return juce::File (target.upToLastOccurrenceOf (" (deleted)", false, false)).getFileName();
    return processFolder.getChildFile ("comm").loadFileAsString().trim();
}
} // namespace

bool isProcessRunning (const juce::String& executableName)
{
    const juce::File proc ("/proc");
    for (const auto& entry : juce::RangedDirectoryIterator (proc, false, "*", juce::File::findDirectories))
    {
        const juce::File folder = entry.getFile();
        if (! folder.getFileName().containsOnly ("0123456789"))
            continue;
        if (readProcessName (folder).equalsIgnoreCase (executableName))
            return true;
    }
    return false;
}

bool startProcess (const juce::File& executable)
{
    if (! executable.existsAsFile())
        return false;
    const std::string path = executable.getFullPathName().toStdString();
    char* argv[] = { const_cast<char*> (path.c_str()), nullptr };

    pid_t child = 0;
    if (::posix_spawn (&child, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;

    // Nobody waits for the program, but it must not linger as our zombie when it ends
    // first: a detached thread reaps it.
    std::thread ([child] {
        int status = 0;
        ::waitpid (child, &status, 0);
    }).detach();
    return true;
}
} // namespace Linkora::Platform
