#include "DataFolder.h"

#include <cstdlib>

namespace Linkora::Platform
{
juce::String findDataFolder()
{
    // XDG base directories: $XDG_DATA_HOME, or ~/.local/share when it is unset or empty
    // (a relative value is invalid by that convention and is ignored too).
    juce::File base;
    const char* xdg = std::getenv ("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg == '/')
        base = juce::File (xdg);
    else
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    const juce::File folder = base.getChildFile ("Vorn").getChildFile ("VornNet Linkora");
    if (! folder.isDirectory())
        folder.createDirectory();
    if (! folder.isDirectory())
        return {};
    return folder.getFullPathName() + "/";
}
} // namespace Linkora::Platform
