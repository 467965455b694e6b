#include "Autostart.h"
#include "OutsideText.h"
#include "UserFolders.h"

namespace Linkora::Platform
{
namespace
{
constexpr const char* entryName = "VornNet Linkora.desktop";

/** The user's autostart folder; none (the default File) without a usable config or home folder. */
juce::File userAutostartFolder()
{
    if (const juce::String xdg = absolutePathFromEnvironment ("XDG_CONFIG_HOME"); xdg.isNotEmpty())
        return juce::File (xdg).getChildFile ("autostart");
    if (const juce::String home = findHomeFolder(); home.isNotEmpty())
        return juce::File (home).getChildFile (".config/autostart");
    return {};
}

// A key's value in a desktop entry's [Desktop Entry] group; empty when it has none.
juce::String readMainGroupValue (const juce::File& entry, const juce::String& key)
{
    juce::StringArray lines;
    lines.addLines (textFromFile (entry));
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
        if (folder != juce::File() && entry.existsAsFile())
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
