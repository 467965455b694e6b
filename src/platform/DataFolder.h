#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** The per-user data folder "<XDG_DATA_HOME or ~/.local/share>/Vorn/VornNet Linkora/",
    created when missing. Without a usable home (and no XDG_DATA_HOME) it is a private folder
    (mode 0700) in the runtime or temporary directory, announced on standard error. Ends with
    "/"; empty when no folder could be made (XDG_DATA_HOME unusable, or no fallback). Not cached. */
juce::String findDataFolder();
} // namespace Linkora::Platform
