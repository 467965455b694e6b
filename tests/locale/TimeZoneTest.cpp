/*
 * Checks how the host's time zone becomes the id the program uses. The Platform functions find a
 * zone name in TZ, in the localtime link or in the timezone file. resolveTimeZoneId() maps that
 * name to the main id of its Windows zone through a table of TimeZoneMapping records, which is
 * passed in or supplied by a registered source. A zone that the table does not list gets a generic
 * id made from its offset, and without a table the host's own name is answered. TZ belongs to the
 * whole process, so the tests change it through ScopedEnvironment.
 */
#include "LocaleTestSupport.h"

#include "core/ResourceRegistry.h"
#include "core/TimeZone.h"
#include "platform/TimeZoneSource.h"

#include <unistd.h>

namespace Linkora::Test
{
namespace
{
// The document's table in the layout it ships in: the first record of each Windows zone
// (territory "001") names its main id, later ones list the other ids of the zone.
const char* const zoneTable = R"(<configuration>
  <windowsZones><mapTimezones otherVersion="7e11800" typeVersion="2021a">
    <mapZone other="W. Europe Standard Time" territory="001" type="Europe/Berlin"/>
    <mapZone other="W. Europe Standard Time" territory="DE" type="Europe/Berlin Europe/Busingen"/>
    <mapZone other="W. Europe Standard Time" territory="IT" type="Europe/Rome"/>
    <mapZone other="Eastern Standard Time" territory="001" type="America/New_York"/>
    <mapZone other="Eastern Standard Time" territory="US" type="America/New_York America/Detroit America/Indiana/Petersburg"/>
    <mapZone other="Tokyo Standard Time" territory="001" type="Asia/Tokyo"/>
    <mapZone other="UTC" territory="001" type="Etc/UTC"/>
    <mapZone other="UTC" territory="ZZ" type="Etc/UTC Etc/GMT"/>
  </mapTimezones></windowsZones>
  <windowsZones><mapTimezones>
    <mapZone other="India Standard Time" territory="001" type="Asia/Calcutta"/>
  </mapTimezones></windowsZones>
</configuration>)";

// A document without a table gives an empty vector here, which the size check in the first test
// would catch. The parsed tree stays owned by root, and the reader only borrows it.
std::vector<TimeZoneMapping> loadTable()
{
    auto root = juce::parseXML (zoneTable);
    auto records = readTimeZoneMappings (root.get());
    return records ? *records : std::vector<TimeZoneMapping>();
}

class TimeZoneTest : public ::testing::Test
{
protected:
    void TearDown() override { ::tzset(); }
    // TZ starts out unset, so the setting of the machine that runs the tests plays no part.
    ScopedEnvironment environment { { "TZ", nullptr } };
};

/** With the log open, for what the resolution says. */
class TimeZoneLogTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        open();
    }

    void TearDown() override
    {
        LogTest::TearDown();
        ::tzset();
    }

    ScopedEnvironment environment { { "TZ", nullptr } };
};
} // namespace

// The lookup takes two steps. Europe/Busingen is the second id in the record for DE, that record
// belongs to W. Europe Standard Time, and the "001" record of that zone names Europe/Berlin.
TEST_F (TimeZoneTest, HostZoneIsMappedToItsWindowsZonesMainId)
{
    const auto table = loadTable();
    // The first table has 3 records for W. Europe, 2 for Eastern, 1 for Tokyo and 2 for UTC. The
    // India record stands in the second table, which is why Asia/Kolkata below gets a generic id.
    ASSERT_EQ (8u, table.size()); // only the first table counts
    // A leading colon and the path of the zoneinfo folder are removed before the lookup. In the
    // generic ids the sign counts westwards, as in a TZ rule: XST5XDT lies 5 hours west and gives
    // Etc/GMT+5.
    struct Case
    {
        const char* tz;
        const char* id;
    } cases[] = {
        { "Europe/Berlin", "Europe/Berlin" },
        { ":Europe/Busingen", "Europe/Berlin" },
        { "Europe/Rome", "Europe/Berlin" },
        { "America/Detroit", "America/New_York" },
        { "/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo" },
        { "Etc/GMT", "Etc/UTC" },
        // Not in the table: the generic id of the standard offset (5:30 east).
        { "Asia/Kolkata", "Etc/GMT-5" },
        // A rule names no zone: the generic id of its offset.
        { "XST5XDT", "Etc/GMT+5" },
        { "IST-5:30", "Etc/GMT-5" },
    };
    for (const auto& c : cases)
    {
        environment.set ("TZ", c.tz);
        EXPECT_EQ (juce::String (c.id), resolveTimeZoneId (&table)) << c.tz;
    }
}

TEST_F (TimeZoneTest, WithoutATableTheHostsOwnIdIsAnswered)
{
    // The same zone gives Etc/GMT-5 when there is a table that lacks it. With no table at all its
    // name is passed on unchanged.
    environment.set ("TZ", "Asia/Kolkata");
    EXPECT_EQ (juce::String ("Asia/Kolkata"), resolveTimeZoneId (nullptr));

    auto bare = juce::parseXML ("<configuration><applications/></configuration>");
    // The reader answers an empty optional, not an empty vector, for a document without a table,
    // and accepts a null root in the same way.
    EXPECT_FALSE (readTimeZoneMappings (bare.get()).has_value());
    EXPECT_FALSE (readTimeZoneMappings (nullptr).has_value());

    // The registered source is asked for its table each time.
    setTimeZoneMappingSource ([] { return std::optional<std::vector<TimeZoneMapping>> (loadTable()); });
    environment.set ("TZ", "Europe/Busingen");
    EXPECT_EQ (juce::String ("Europe/Berlin"), resolveTimeZoneId());
    // An empty function removes the source. It is shared by the process and would otherwise stay
    // in force for later tests; the next check also shows that the earlier mapping was not kept.
    setTimeZoneMappingSource ({});
    EXPECT_EQ (juce::String ("Europe/Busingen"), resolveTimeZoneId());
}

TEST_F (TimeZoneTest, ShippedDocumentMapsRealZonesToTheirWindowsZonesId)
{
    auto root = juce::parseXML (getUnscrambledText ("config_xml_obtxt"));
    ASSERT_NE (root, nullptr);
    const auto table = readTimeZoneMappings (root.get());
    ASSERT_TRUE (table.has_value());

    // A zone the table cannot know: a copy of a real zone file under a name of its own.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zones", "");
    // The name after "zoneinfo/" is what gets looked up, and no table has it. The contents are
    // those of Caracas, 4 hours west of UTC, hence Etc/GMT+4 in the last row.
    const juce::File unknown = folder.getChildFile ("zoneinfo/Mars/Olympus_Mons");
    ASSERT_TRUE (unknown.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File ("/usr/share/zoneinfo/America/Caracas").copyFileTo (unknown));

    struct Case
    {
        // A juce::String and not a plain pointer, because the path in the last row is only known
        // at run time.
        juce::String tz;
        const char* id;
    } cases[] = {
        { "Europe/Rome", "Europe/Berlin" },          // same offset and daylight rules
        { "Asia/Kolkata", "Asia/Calcutta" },         // the half hour is kept
        { "America/New_York", "America/New_York" },
        { "Australia/Adelaide", "Australia/Adelaide" },
        { "Europe/Kyiv", "Europe/Kiev" },            // today's name of an older id
        { unknown.getFullPathName(), "Etc/GMT+4" },  // not in the table: the generic id of its offset
    };
    for (const auto& c : cases)
    {
        environment.set ("TZ", c.tz.toRawUTF8());
        EXPECT_EQ (juce::String (c.id), resolveTimeZoneId (&*table)) << c.tz;
    }
    // Removed only after the loop, since the last row needs the copied zone file to exist while it
    // is resolved.
    folder.deleteRecursively();
}

// A missing file outweighs the name: the first path ends in Europe/Berlin, which the table knows,
// yet the answer is the id of UTC, because that is the time the C library then keeps.
TEST_F (TimeZoneLogTest, AZoneFileThatIsMissingIsSaidAndUtcIsAnswered)
{
    const auto table = loadTable();
    struct Case
    {
        const char* tz;
        const char* missing;   // the file the log names; none when the zone is there
        const char* id;        // with the table and without
    } cases[] = {
        { ":/nonexistent/zoneinfo/Europe/Berlin", "/nonexistent/zoneinfo/Europe/Berlin", "Etc/GMT+0" },
        { "/nonexistent/zoneinfo/Asia/Tokyo", "/nonexistent/zoneinfo/Asia/Tokyo", "Etc/GMT+0" },
        { "Europe/Nowhere", "/usr/share/zoneinfo/Europe/Nowhere", "Etc/GMT+0" },
        { ":/usr/share/zoneinfo/Asia/Tokyo", nullptr, "Asia/Tokyo" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tz);
        environment.set ("TZ", c.tz);
        EXPECT_EQ (juce::String (c.id), resolveTimeZoneId (&table));
        EXPECT_EQ (juce::String (c.id), resolveTimeZoneId (nullptr));
        // For the zone that exists, the line is built from its own path, without the leading
        // colon, to prove that it was not logged.
        const std::string said = std::string ("TZ names the zone file ") + (c.missing != nullptr ? c.missing : c.tz + 1)
                                 + ", which is missing: UTC is used";
        // Two lines, because each of the two calls above reports the missing file. The log is not
        // emptied between rows, but every row has a different path, so the counts do not mix.
        EXPECT_EQ (countLines (messageLines(), said), c.missing != nullptr ? 2 : 0);
    }
}

// The input is in seconds west of UTC, and a part of an hour is cut off towards zero: -19800 is
// 5.5 hours east and gives -5, and -45900 is 12.75 hours east and gives -12. Zero is written with
// a plus.
TEST (GenericTimeZoneIdTest, WholeHoursWithTheSignAlwaysWritten)
{
    struct Case
    {
        long secondsWest;
        const char* id;
    } cases[] = {
        { 18000, "Etc/GMT+5" }, { -3600, "Etc/GMT-1" }, { 0, "Etc/GMT+0" },
        { -19800, "Etc/GMT-5" }, { 12600, "Etc/GMT+3" }, { -45900, "Etc/GMT-12" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.id), makeGenericTimeZoneId (c.secondsWest)) << c.secondsWest;
}

// An empty answer means that the value names no zone. That holds for rules such as IST-5:30, for
// absolute paths outside the zoneinfo folder and for paths with ".." steps, even when they begin
// in that folder. The "posix/" part is dropped from the name.
TEST (TimeZoneSourceTest, TzValuesThatNameAZone)
{
    struct Case
    {
        const char* tz;
        const char* id;
    } cases[] = {
        { "Europe/Berlin", "Europe/Berlin" },
        { ":America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires" },
        { "/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo" },
        { ":/usr/share/zoneinfo/posix/Europe/Paris", "Europe/Paris" },
        { "UTC", "UTC" },
        { "CET-1CEST,M3.5.0,M10.5.0/3", "" },
        { "IST-5:30", "" },
        { "", "" },
        { "/etc/localtime-copy", "" },
        { "../../etc/passwd", "" },
        { "/usr/share/zoneinfo/../../../etc/passwd", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.id), Platform::timeZoneNameFromTzValue (c.tz)) << c.tz;
}

TEST (TimeZoneSourceTest, LocaltimeLinkThenTimezoneFile)
{
    ScopedEnvironment environment { { "TZ", nullptr } };
    // Stands in for /etc, so the test does not depend on how the machine is set up. Only the
    // unique path is used, and the directory is created below.
    juce::TemporaryFile etc;
    const juce::File folder = etc.getFile();
    folder.createDirectory();
    const juce::File localtime = folder.getChildFile ("localtime");
    const juce::File timezone = folder.getChildFile ("timezone");

    EXPECT_EQ (juce::String (""), Platform::findTimeZoneName (folder));

    // The file ends in a newline, as such files usually do, and the name must come back without
    // it.
    timezone.replaceWithText ("Asia/Tokyo\n");
    EXPECT_EQ (juce::String ("Asia/Tokyo"), Platform::findTimeZoneName (folder));

    // The name is taken from the text of the link, so its target does not have to exist relative
    // to this folder. The timezone file still says Tokyo, which shows that the link comes first.
    ASSERT_EQ (0, ::symlink ("../usr/share/zoneinfo/Europe/Paris", localtime.getFullPathName().toRawUTF8()));
    EXPECT_EQ (juce::String ("Europe/Paris"), Platform::findTimeZoneName (folder));

    // A set TZ decides alone, even when it names no zone.
    environment.set ("TZ", "America/Chicago");
    EXPECT_EQ (juce::String ("America/Chicago"), Platform::findTimeZoneName (folder));
    // This rule gives no name, and the answer stays empty although the link and the file could
    // both supply one.
    environment.set ("TZ", "CET-1CEST");
    EXPECT_EQ (juce::String (""), Platform::findTimeZoneName (folder));
}
} // namespace Linkora::Test
