#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** True when a running process's executable name, or the base name of its first or second
    argument (a script run by its interpreter), equals the given name, ignoring case. */
bool isProcessRunning (const juce::String& executableName);

/** Starts an executable with no parameters and does not wait for it. */
bool startProcess (const juce::File& executable);
} // namespace Linkora::Platform
