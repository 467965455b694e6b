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

// A key's value in a desktop entry's [Desktop Entry] group; empty when it has none.
juce::String readMainGroupValue (const juce::File& entry, const juce::String& key)
{
    juce::StringArray lines;
    entry.readLines (lines);
    bool inMainGroup = false;
    for (auto& raw : lines)
    {
        const juce::String line = raw.trim();
        if (line.startsWith ("["))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.upToFirstOccurrenceOf ("=", false, false).trim() == key)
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
    // A user's entry with Hidden=true is how a session turns an autostart entry off; it
    // also masks the system-wide entry of the same name.
    const juce::File entry = findDaemonAutostartEntry();
    return entry != juce::File() && readMainGroupValue (entry, "Hidden") != "true"
           && readMainGroupValue (entry, "Exec").isNotEmpty();
}
} // namespace Linkora::Platform
