#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** The per-user data folder "<XDG_DATA_HOME or ~/.local/share>/Vorn/VornNet Linkora/",
    created when missing; an XDG_DATA_HOME that is empty or relative counts as unset. When the
    folder cannot be used there (a set XDG_DATA_HOME that cannot be created or written, or no
    usable home) it is a private folder (mode 0700) in the runtime or temporary directory,
    announced on standard error. Ends with "/"; empty, said on standard error, when not even
    that could be made. Not cached. */
juce::String findDataFolder();
} // namespace Linkora::Platform
