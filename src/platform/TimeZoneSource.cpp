/*
 * Works out the host's zone name from text alone where it can, touching the zone database only for
 * names whose form leaves doubt. Both TZ lookups share timeZoneNameFromTzValue, so they agree on
 * what counts as a zone name and what is a rule.
 */
#include "TimeZoneSource.h"
#include "OutsideText.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Linkora::Platform
{
namespace
{
const juce::File zoneInfoFolder ("/usr/share/zoneinfo");

bool looksLikeZoneId (const juce::String& name)
{
    // "Area/Location" with the database's characters; POSIX rules carry ',', '<' or ':'.
    return name.contains ("/") && ! name.startsWith ("/") && ! name.contains ("..")
           && name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/_-+");
}
} // namespace

juce::String timeZoneNameFromZoneInfoPath (const juce::String& path)
{
    const int marker = path.lastIndexOf ("zoneinfo/");
    if (marker < 0)
        return {};
    // Skips the 9 characters of "zoneinfo/": "/usr/share/zoneinfo/posix/Europe/Berlin" leaves
    // "posix/Europe/Berlin", and the loop then cuts it to "Europe/Berlin".
    juce::String name = path.substring (marker + 9);
    // The "posix/" and "right/" trees hold the same zones with other leap-second rules.
    for (const char* prefix : { "posix/", "right/" })
        if (name.startsWith (prefix))
            name = name.substring ((int) std::strlen (prefix));
    return name.contains ("..") ? juce::String() : name;
}

juce::String timeZoneNameFromTzValue (const juce::String& tzValue)
{
    const juce::String value = tzValue.startsWithChar (':') ? tzValue.substring (1) : tzValue;
    if (value.isEmpty())
        return {};
    if (value.startsWithChar ('/'))
        return timeZoneNameFromZoneInfoPath (value);
    // Accepted without looking on disk, which lets findMissingTimeZoneFile report such a zone when
    // its file is absent.
    if (looksLikeZoneId (value))
        return value;
    // A name without a slash, such as "UTC", must exist in the database, because a rule such as
    // "CET-1CEST" passes the same character test.
    if (! value.contains ("..") && value.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/_-+")
        && zoneInfoFolder.getChildFile (value).existsAsFile())
        return value;
    return {};
}

juce::String findTimeZoneName (const juce::File& etcFolder)
{
    // A set TZ ends the search even when it yields no name; falling through could report a zone
    // the C library is not using.
    if (std::getenv ("TZ") != nullptr)
        return timeZoneNameFromTzValue (textFromEnvironment ("TZ"));

    const juce::String target = linkTargetText (etcFolder.getChildFile ("localtime"));
    if (const juce::String name = timeZoneNameFromZoneInfoPath (target); name.isNotEmpty())
        return name;

    juce::StringArray lines;
    lines.addLines (textFromFile (etcFolder.getChildFile ("timezone")));
    const juce::String first = lines.isEmpty() ? juce::String() : lines[0].trim();
    return first.contains ("..") || first.startsWithChar ('/') ? juce::String() : first;
}

juce::String findMissingTimeZoneFile()
{
    if (std::getenv ("TZ") == nullptr)
        return {};
    const juce::String tzValue = textFromEnvironment ("TZ");
    // Rules stop here, so they are not mistaken for missing files.
    if (timeZoneNameFromTzValue (tzValue).isEmpty())
        return {};
    const juce::String value = tzValue.startsWithChar (':') ? tzValue.substring (1) : tzValue;
    const juce::File file = value.startsWithChar ('/') ? juce::File (value) : zoneInfoFolder.getChildFile (value);
    return file.existsAsFile() ? juce::String() : file.getFullPathName();
}

long getStandardTimeSecondsWest()
{
    ::tzset();
    // tzset fills this variable, so it must run first. A zone one hour east of UTC gives -3600.
    return (long) ::timezone;
}
} // namespace Linkora::Platform
