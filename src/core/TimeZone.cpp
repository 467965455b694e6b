/*
 * Finds the id of the host's time zone and, when a table of Windows zones is at hand, turns it
 * into the id a Windows host in that zone would send. The resolveTimeZoneId() without arguments
 * asks the registered source for the table and hands it to the overload, which gets the zone's
 * name from the platform. That name goes through translateTimeZoneId; if it yields nothing,
 * makeGenericTimeZoneId builds an id from the standard-time offset.
 */
#include "TimeZone.h"

#include "Log.h"
#include "platform/TimeZoneSource.h"

#include <juce_events/juce_events.h>

namespace Linkora
{
static constexpr const char* kLogSource = "ConfigFile";

namespace
{
TimeZoneMappingSource mappingSource;

juce::StringArray splitIds (const juce::String& type)
{
    juce::StringArray ids;
    ids.addTokens (type, " \t\r\n", "");
    ids.removeEmptyStrings();
    return ids;
}
} // namespace

std::optional<std::vector<TimeZoneMapping>> readTimeZoneMappings (const juce::XmlElement* root)
{
    const auto* zones = root != nullptr ? root->getChildByName ("windowsZones") : nullptr;
    const auto* table = zones != nullptr ? zones->getChildByName ("mapTimezones") : nullptr;
    // A missing table is not the same as an empty one: without a table the host's id is sent
    // untranslated, while an empty table holds no id and leads to the generic one.
    if (table == nullptr)
        return std::nullopt;
    std::vector<TimeZoneMapping> records;
    for (auto* zone : table->getChildWithTagNameIterator ("mapZone"))
        records.push_back ({ zone->getStringAttribute ("other"), zone->getStringAttribute ("type") });
    return records;
}

juce::String translateTimeZoneId (const juce::String& hostZoneId, const std::vector<TimeZoneMapping>& mapping)
{
    const TimeZoneMapping* zone = nullptr;
    for (const auto& record : mapping)
        if (splitIds (record.type).contains (hostZoneId))
        {
            zone = &record;
            break;
        }
    if (zone == nullptr)
        return {};
    // Searches again from the top, because the host's id may stand in a later record of its
    // Windows zone. With ("Eastern Standard Time", "America/New_York") before ("Eastern Standard
    // Time", "America/Detroit"), a host in America/Detroit gets America/New_York.
    for (const auto& record : mapping)
        if (record.other == zone->other)
        {
            // A blank "type" in the first record gives an empty id here, which the caller treats
            // like an id that is not in the table.
            const juce::String id = splitIds (record.type)[0];
            LK_LOG (LogDebug, "matched an XML time-zone string '%s'\n", id.toRawUTF8());
            return id;
        }
    return {};
}

juce::String makeGenericTimeZoneId (long secondsWestOfUtc)
{
    // India, 5.5 hours east, has -19800 seconds: the division gives -5 and the id is "Etc/GMT-5".
    const long hours = secondsWestOfUtc / 3600; // truncates toward zero
    char id[32];
    std::snprintf (id, sizeof (id), "Etc/GMT%+ld", hours);
    return id;
}

juce::String resolveTimeZoneId (const std::vector<TimeZoneMapping>* mapping)
{
    // The C library takes a zone it cannot load for UTC: its name would not say the offsets used.
    const juce::String missingFile = Platform::findMissingTimeZoneFile();
    if (missingFile.isNotEmpty())
        LK_LOG (LogWarning, "TZ names the zone file %s, which is missing: UTC is used\n", missingFile.toRawUTF8());
    const juce::String hostId = missingFile.isEmpty() ? Platform::findTimeZoneName() : juce::String();
    if (hostId.isNotEmpty())
    {
        LK_LOG (LogInfo, "%s: found keyname '%s'\n", "findTZbyZoneInfo", hostId.toRawUTF8());
        if (mapping == nullptr)
            return hostId;
        if (const juce::String id = translateTimeZoneId (hostId, *mapping); id.isNotEmpty())
            return id;
        LK_LOG (LogInfo, "time zone '%s' is not in the time-zone table\n", hostId.toRawUTF8());
    }

    const juce::String generic = makeGenericTimeZoneId (Platform::getStandardTimeSecondsWest());
    LK_LOG (LogDebug, "Constructed a generic timezone name '%s'\n", generic.toRawUTF8());
    LK_LOG (LogDebug, "returning the constructed tzname '%s' - no need to look it up in the XML\n", generic.toRawUTF8());
    return generic;
}

void setTimeZoneMappingSource (TimeZoneMappingSource source)
{
    JUCE_ASSERT_MESSAGE_THREAD
    mappingSource = std::move (source);
}

juce::String resolveTimeZoneId()
{
    // Holds the records for the whole call, since the overload gets a bare pointer into this
    // variable.
    std::optional<std::vector<TimeZoneMapping>> mapping;
    if (mappingSource)
        mapping = mappingSource();
    return resolveTimeZoneId (mapping ? &*mapping : nullptr);
}
} // namespace Linkora
