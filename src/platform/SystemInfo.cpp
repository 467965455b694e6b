/*
 * Describes the host to callers: kernel facts come from uname, the default browser from helper
 * programs asked in turn. Nothing is cached, and a failed lookup yields a fixed fallback instead
 * of an error.
 */
#include "SystemInfo.h"
#include "OutsideText.h"
#include "ProgramOutput.h"

#include <sys/utsname.h>

namespace Linkora::Platform
{
namespace
{
bool readUname (utsname& info) { return ::uname (&info) == 0; }
} // namespace

juce::String getOperatingSystemName()
{
    utsname info {};
    return readUname (info) ? textFromOutside (info.sysname) : juce::String ("Linux");
}

juce::String getOperatingSystemRelease()
{
    utsname info {};
    return readUname (info) ? textFromOutside (info.release) : juce::String();
}

juce::String getDefaultWebBrowser()
{
    const juce::StringArray queries[] = { { "xdg-settings", "get", "default-web-browser" },
                                          { "xdg-mime", "query", "default", "x-scheme-handler/http" } };
    // Order matters: the first helper with a non-empty first line wins. If both run to their 2000
    // ms limit, the caller waits about 4 seconds.
    for (const auto& query : queries)
    {
        // The helpers answer one line; anything after it is not a browser's name.
        const auto answer = readProgramOutput (query, browserQueryLimitMs);
        const auto firstLine = answer ? answer->upToFirstOccurrenceOf ("\n", false, false).trim() : juce::String();
        if (firstLine.isNotEmpty())
            return firstLine;
    }
    return "unknown";
}
} // namespace Linkora::Platform
