#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace Linkora::Platform
{
/** True when a running process's executable name, or the base name of its first or second
    argument (a script run by its interpreter), equals the given name, ignoring case.
    procFolder replaces "/proc" (for tests). */
bool isProcessRunning (const juce::String& executableName, const juce::File& procFolder = juce::File ("/proc"));

/** Starts an executable with the given arguments (each passed as it stands: no shell reads
    them) and does not wait for it. */
bool startProcess (const juce::File& executable, const juce::StringArray& arguments = {});

/** Like startProcess, for a program named by the first argument and looked up on PATH. */
bool startProgram (const juce::StringArray& arguments);

/** The arguments as the null-terminated argv that the spawn calls take; it owns the texts. */
class ArgumentVector
{
public:
    explicit ArgumentVector (const juce::StringArray& arguments);
    char* const* get() noexcept { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};
} // namespace Linkora::Platform
