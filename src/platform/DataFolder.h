#pragma once

#include <juce_core/juce_core.h>

namespace Linkora::Platform
{
/** The per-user data folder "<XDG_DATA_HOME or ~/.local/share>/Vorn/VornNet Linkora/",
    created when missing. Ends with "/"; empty when it cannot be created. Not cached. */
juce::String findDataFolder();
} // namespace Linkora::Platform
