#pragma once

#include <juce_core/juce_core.h>

// Where the host keeps its time zone: the TZ variable, the /etc/localtime link into the
// zoneinfo database, or /etc/timezone. Any thread.
namespace Linkora::Platform
{
/** The IANA id ("Europe/Berlin") of the host's zone, or empty when none can be found.
    A set TZ decides alone (a rule such as "CET-1CEST" names no id); otherwise the
    /etc/localtime link's target below a "zoneinfo" folder, otherwise the first line of
    /etc/timezone. etcFolder replaces "/etc" (for tests). */
juce::String findTimeZoneName (const juce::File& etcFolder = juce::File ("/etc"));

/** The zone file that a set TZ names when there is no such file ("/nowhere/zoneinfo/Europe/Berlin",
    or a zone name missing from the zoneinfo database): the C library then uses UTC. Empty
    when TZ is unset, names an existing file, or is a rule. */
juce::String findMissingTimeZoneFile();

/** The id that a TZ value names, or empty: ":Europe/Berlin", "Europe/Berlin", a path into
    a zoneinfo folder, or a name that the zoneinfo database holds. */
juce::String timeZoneNameFromTzValue (const juce::String& tzValue);

/** The id that a zoneinfo path names ("../usr/share/zoneinfo/Europe/Berlin" gives
    "Europe/Berlin"); empty when the path is not below a "zoneinfo" folder. */
juce::String timeZoneNameFromZoneInfoPath (const juce::String& path);

/** The offset of local standard time in seconds west of UTC (positive west, as the C
    library's `timezone`), after loading the time-zone settings. */
long getStandardTimeSecondsWest();
} // namespace Linkora::Platform
