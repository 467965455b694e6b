#include "Autostart.h"

#include <cstdlib>

namespace Linkora::Platform
{
namespace
{
constexpr const char* entryName = "VornNet Linkora.desktop";

juce::File userAutostartFolder()
{
    const char* xdg = std::getenv ("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/')
        return juce::File (xdg).getChildFile ("autostart");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/autostart");
}

// The Exec value of a desktop entry's [Desktop Entry] group.
juce::String readExecLine (const juce::File& entry)
{
    juce::StringArray lines;
    entry.readLines (lines);
    bool inMainGroup = false;
    for (auto& raw : lines)
    {
        const juce::String line = raw.trim();
        if (line.startsWith ("["))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.startsWith ("Exec="))
            return line.fromFirstOccurrenceOf ("=", false, false).trim();
    }
    return {};
}
} // namespace

juce::File findDaemonAutostartEntry()
{
    for (auto folder : { userAutostartFolder(), juce::File ("/etc/xdg/autostart") })
    {
        const juce::File entry = folder.getChildFile (entryName);
        if (entry.existsAsFile())
            return entry;
    }
    return {};
}

bool isDaemonRegisteredForAutostart()
{
    const juce::File entry = findDaemonAutostartEntry();
    return entry != juce::File() && readExecLine (entry).isNotEmpty();
}
} // namespace Linkora::Platform
