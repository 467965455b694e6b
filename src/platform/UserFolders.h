#pragma once

#include <juce_core/juce_core.h>

// Where the user's folders are, as the environment and the password database say. A path
// is taken only when it is absolute (a relative one would name a folder below the current
// one, and the XDG convention calls it invalid) and valid UTF-8: juce::File hands paths to
// the system as UTF-8, so any other bytes would name a different folder. Any thread.
namespace Linkora::Platform
{
/** The value of the environment variable when it is such a path; empty otherwise. */
juce::String absolutePathFromEnvironment (const char* name);

/** The user's home folder: HOME when it is such a path, the password database's entry when
    HOME is unset. Empty when HOME is set to anything else (empty, relative, not UTF-8):
    the user has then said there is no home to use. */
juce::String findHomeFolder();
} // namespace Linkora::Platform
