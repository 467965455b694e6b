#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace Linkora::Platform
{
/** Runs a program (the first argument, looked up on PATH; no shell, so no argument is ever
    read as shell syntax) with its input and error output on /dev/null, and answers what it
    wrote on its standard output when it exits with status 0 within `timeLimitMs`. None when
    it cannot be started, fails, or is too slow: a slow one is killed and reaped, so a hung
    helper never holds up the caller or stays behind. At most `maxOutputBytes` are kept.
    Any thread. */
std::optional<juce::String> readProgramOutput (const juce::StringArray& arguments, int timeLimitMs,
                                               size_t maxOutputBytes = 65536);
} // namespace Linkora::Platform
