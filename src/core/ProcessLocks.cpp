#include "ProcessLocks.h"

namespace Linkora
{
namespace
{
// Namespace-scope objects: built during static initialisation, before main() and before
// any thread of the program exists.
juce::CriticalSection optionsLock;
juce::CriticalSection httpQueueLock;
juce::CriticalSection mainWindowLock;
} // namespace

juce::CriticalSection& getOptionsLock() { return optionsLock; }
juce::CriticalSection& getHttpQueueLock() { return httpQueueLock; }
juce::CriticalSection& getMainWindowLock() { return mainWindowLock; }
} // namespace Linkora
