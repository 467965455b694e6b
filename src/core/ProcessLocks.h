#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
// Process-wide locks that exist before main() runs (constant-initialised objects in
// ProcessLocks.cpp), so that no thread can race their creation.

/** Guards the creation of the options and every access to their values. */
juce::CriticalSection& getOptionsLock();

/** Guards the HTTP worker's request queue; taken before a request's own lock. */
juce::CriticalSection& getHttpQueueLock();

/** Guards the creation of the main window singleton. */
juce::CriticalSection& getMainWindowLock();
} // namespace Linkora
