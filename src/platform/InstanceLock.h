#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/**
    An advisory lock on a file or a folder, held for the life of the object: the way a Linux
    desktop program allows one instance per user. The lock goes when the process ends, however
    it ends, so a crashed instance never blocks the next start.
*/
class InstanceLock
{
public:
    enum class State
    {
        held,           ///< this process holds the lock
        heldElsewhere,  ///< another process holds it: a second instance
        unavailable     ///< the lock file could not be opened or locked at all
    };

    /** What the lock is taken on. */
    enum class Target
    {
        file,   ///< a file of its own, created when missing
        folder  ///< an existing folder: nothing put in it or beside it can take its place
    };

    /** Tries to take the lock on `path`; never waits. */
    explicit InstanceLock (const juce::File& path, Target target = Target::file);
    ~InstanceLock();

    State getState() const { return m_state; }
    /** True when this process holds the lock. */
    bool isHeld() const { return m_state == State::held; }
    /** True only when another process holds the lock (not when the file cannot be used). */
    bool isHeldElsewhere() const { return m_state == State::heldElsewhere; }
    /** Why the lock is unavailable (the system's error text); empty otherwise. */
    const juce::String& getFailure() const { return m_failure; }

private:
    int m_fd = -1;
    State m_state = State::unavailable;
    juce::String m_failure;

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};
} // namespace Linkora::Platform
