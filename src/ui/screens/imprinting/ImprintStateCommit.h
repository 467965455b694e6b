#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
class Device;

/**
    A write of the band's imprint state, followed on later ticks until the plug-in has
    committed it and is idle. The set-up screens run on the message thread, which must not
    sleep while the band takes its time; they step this from their poll instead. Gives up
    (logged) after the same bound the blocking write keeps. Message thread.
*/
class ImprintStateCommit
{
public:
    enum class Outcome
    {
        idle,       // nothing written, or the last write already reported
        waiting,    // written, not committed yet
        committed,  // committed now (reported once)
        gaveUp      // refused, or not committed within the bound (reported once)
    };

    /** Writes the state; a write still followed is dropped for the new one. */
    Outcome begin (Device& device, unsigned int state);
    /** Looks at the write once. */
    Outcome step (Device& device);

    bool isWaiting() const { return m_waiting; }
    unsigned int getState() const { return m_state; }

    /** How long a write may take to commit. */
    static constexpr juce::uint32 limitMs = 15000;

private:
    bool m_waiting = false;
    unsigned int m_state = 0;
    juce::uint32 m_start = 0;
};
} // namespace Linkora
