#pragma once

// Faults that a test makes happen where the system would cause them (no thread to be had,
// memory running out in a pass of a worker, a shared library that cannot be loaded), so that
// the program's answer to them can be watched without starving the whole machine.
//
// What a test arms here is the test's own: the test programs' main clears everything after
// each test, so a test that stops early (a failed assertion) leaves nothing armed for the
// next test of its process. The shipped classes only ask; nothing is ever armed outside tests.

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
class InjectedFaults final
{
public:
    /** Tests: the next `count` times `fault` is asked for (take), it happens; 0 disarms it.
        Any thread. */
    static void arm (const juce::String& fault, int count);

    /** True (and one occurrence used up) when a test armed `fault`, false otherwise. Called
        where the fault would strike. Any thread. */
    static bool take (const juce::String& fault);

    /** Whether any fault is armed (always false outside tests); a cheap look that a caller
        makes before it builds a fault's name. Any thread. */
    static bool anyArmed() noexcept;

    /** Tests: the shared library `name` is looked for as `standIn` instead, so that a name no
        library has makes its load fail as a missing library does; "" ends that. Any thread. */
    static void replaceLibrary (const juce::String& name, const juce::String& standIn);

    /** The name under which the shared library `name` is to be opened: its stand-in when a
        test gave one, else `name` itself. Any thread. */
    static juce::String libraryToOpen (const juce::String& name);

    /** Disarms every fault and drops every stand-in (after each test). Any thread. */
    static void clearAll();

private:
    InjectedFaults() = delete;
};
} // namespace Linkora::Platform
