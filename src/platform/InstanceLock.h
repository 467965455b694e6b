#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/**
    An advisory lock on a file, held for the life of the object: the way a Linux desktop
    program allows one instance per user. The lock goes when the process ends, however it
    ends, so a crashed instance never blocks the next start.
*/
class InstanceLock
{
public:
    /** Tries to take the lock on `file` (created when missing); never waits. */
    explicit InstanceLock (const juce::File& file);
    ~InstanceLock();

    /** True when this process holds the lock. */
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};
} // namespace Linkora::Platform
