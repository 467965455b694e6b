#pragma once

// Things that are not regular files, put where the program expects one of its own files,
// and a call that must not hang on them: a reader that blocks on a FIFO would hang the test
// with it, so the call runs on a thread of its own and the test gives up at a deadline.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace Linkora::Test
{
/** One kind of odd file: what stands in the file's place, and its name for the test's
    messages and for the reason the program logs. */
struct OddFile
{
    enum class Kind { fifo, folder, danglingLink, linkToDevice };
    Kind kind;
    const char* name;     ///< "fifo", "folder", "dangling link"
    const char* logged;   ///< the words the refusal's log line holds ("a FIFO", ...)
};

/** A FIFO, an empty folder and a symbolic link to nothing. */
const std::vector<OddFile>& oddFiles();

/** A symbolic link to /dev/zero: opens at once for reading and writing alike, yields bytes
    without end and takes any number, so only a look at what was opened refuses it. */
const OddFile& linkToDevice();

/** Puts `odd` at `path` (nothing may be there yet); fails the test when it cannot. */
void placeOddFile (const juce::File& path, const OddFile& odd);

/** True when `path` still holds `odd` as it was placed. */
bool oddFileIsInPlace (const juce::File& path, const OddFile& odd);

/** Runs `call` on a thread of its own and answers whether it returned before the deadline.
    When it did not, a call blocked on a FIFO at `path` is released, so the thread ends and
    the test fails instead of hanging. */
bool finishesInTime (const std::function<void()>& call, const juce::File& path, int timeoutMs = 5000);
} // namespace Linkora::Test
