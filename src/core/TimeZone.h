#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace Linkora
{
/** One "mapZone" record of the configuration document's time-zone table: a Windows zone
    name ("other") and the Olson ids for it ("type", blank-separated). */
struct TimeZoneMapping
{
    juce::String other;
    juce::String type;
};

/** The records of a configuration document's time-zone table (root > "windowsZones" >
    "mapTimezones" > "mapZone", only the first "windowsZones" and its first "mapTimezones"),
    in document order; nothing when the document has no such table. The caller holds the
    document's lock. */
std::optional<std::vector<TimeZoneMapping>> readTimeZoneMappings (const juce::XmlElement* root);

/** The id to send for a host zone, given the document's table in document order: the
    host's id is looked up in the "type" lists to find its Windows zone name, and that name's
    first record gives the id, as a Windows host in that zone would send. Empty when the
    table does not hold the host's id. Any thread. */
juce::String translateTimeZoneId (const juce::String& hostZoneId, const std::vector<TimeZoneMapping>& mapping);

/** "Etc/GMT+5" for a standard time 5 hours west of UTC, "Etc/GMT-1" for 1 hour east,
    "Etc/GMT+0" at UTC; whole hours, truncated toward zero. */
juce::String makeGenericTimeZoneId (long secondsWestOfUtc);

/** The time-zone id of this host for the web service and error reports. With the host's
    Olson id (TZ, /etc/localtime, /etc/timezone): its translation through the table when one
    is given, else the host's id itself; a host id the table does not hold, or no host id at
    all, gives the generic "Etc/GMT" id of the standard-time offset. A TZ that names a zone
    file that is missing gives the generic id of UTC, which the C library then uses. Logs its
    steps. */
juce::String resolveTimeZoneId (const std::vector<TimeZoneMapping>* mapping);

/** Where resolveTimeZoneId() takes the table from: answers the configuration document's
    records, or nothing when the document has no time-zone table. Message thread. */
using TimeZoneMappingSource = std::function<std::optional<std::vector<TimeZoneMapping>>()>;
void setTimeZoneMappingSource (TimeZoneMappingSource source);

/** resolveTimeZoneId with the table of the registered source (none registered: no table). */
juce::String resolveTimeZoneId();
} // namespace Linkora
