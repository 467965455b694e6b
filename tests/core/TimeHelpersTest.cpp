/*
 * Checks the time helpers under chosen time zones, and the session-folder and data-file helpers
 * inside a scratch data home. Time tests first build a ScopedTimeZone, which changes TZ for the
 * whole process, then compare helper results with fixed values. Its destructor restores the zone,
 * so it has to outlive the calls being checked.
 */
#include "TestSupport.h"
#include "core/TimeHelpers.h"

#include <cstdlib>

namespace Linkora::Test
{
/** Runs a test in a fixed time zone and puts the old one back afterwards. */
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone (const char* zone)
    {
        // The text is copied before setenv runs, because the pointer getenv returns may not
        // survive a change to the environment.
        if (const char* old = std::getenv ("TZ"))
            m_old = old, m_hadOld = true;
        ::setenv ("TZ", zone, 1);
        ::tzset();
        resetTimezoneOffset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadOld)
            ::setenv ("TZ", m_old.c_str(), 1);
        else
            ::unsetenv ("TZ");
        ::tzset();
        resetTimezoneOffset();
    }

private:
    std::string m_old;
    // Tells a TZ that was unset from one set to an empty string, which the C library treats
    // differently.
    bool m_hadOld = false;
};

TEST (TimeHelpers, OffsetIsSecondsFromLocalStandardTimeToUtc)
{
    struct Case
    {
        const char* zone;
        // POSIX zone strings count hours west of Greenwich as positive, so "IST-5:30" is ahead of
        // UTC and gives -(5 * 3600 + 30 * 60) = -19800.
        int offset;
    };
    // POSIX zone strings with no daylight-saving rules, so the answer does not depend on the date.
    for (const auto c : { Case { "UTC0", 0 }, Case { "CET-1", -3600 }, Case { "EST5", 18000 }, Case { "IST-5:30", -19800 } })
    {
        ScopedTimeZone zone (c.zone);
        EXPECT_EQ (getTimezoneOffset(), c.offset) << c.zone;
    }
}

TEST (TimeHelpers, HttpDatesAreShiftedByTheOffset)
{
    ScopedTimeZone zone ("CET-1");
    EXPECT_EQ (parseHttpDate ("Thu, 01 Jan 1970 00:00:00 GMT"), -3600000);
    EXPECT_EQ (parseHttpDate ("Sun, 06 Nov 1994 08:49:37 GMT"), (784111777LL - 3600) * 1000);
    EXPECT_EQ (parseHttpDate ("not a date"), (-1LL - 3600) * 1000);
}

TEST (TimeHelpers, FormatsLocalTimeInHttpDateForm)
{
    ScopedTimeZone zone ("UTC0");
    EXPECT_EQ (formatHttpDate (784111777000LL), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST (TimeHelpers, HttpDatesAreWrittenInGmtWhateverTheZoneAndItsSummerTime)
{
    struct Case
    {
        juce::int64 milliseconds;
        const char* text;
    };
    // The expected texts are the same for every zone below. The 999 ms in the third case must be
    // dropped, not rounded up to 00:30:01.
    const Case cases[] = {
        { 1610712000000LL, "Fri, 15 Jan 2021 12:00:00 GMT" },   // winter: the zone is an hour ahead
        { 1625140800000LL, "Thu, 01 Jul 2021 12:00:00 GMT" },   // summer: two hours ahead
        { 1616891400999LL, "Sun, 28 Mar 2021 00:30:00 GMT" },   // just before the spring change
        { 0, "Thu, 01 Jan 1970 00:00:00 GMT" },
    };
    // The zone by name and as a POSIX rule, with and without the daylight-saving time.
    for (const char* name : { "Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0" })
    {
        ScopedTimeZone zone (name);
        for (const auto& c : cases)
            EXPECT_EQ (formatHttpDate (c.milliseconds), c.text) << name << " " << c.milliseconds;
    }
}

TEST (TimeHelpers, ConversionsCopyIntoTheCallersValue)
{
    ScopedTimeZone zone ("UTC0");
    // Both results are taken before either is checked: if they shared the static buffer of
    // std::gmtime, the second call would turn a's day into 2.
    auto a = gmTime (0);
    auto b = gmTime (86400);
    ASSERT_TRUE (a && b);
    EXPECT_EQ (a->tm_mday, 1);
    EXPECT_EQ (b->tm_mday, 2);
    EXPECT_TRUE (localTime (0).has_value());
}

TEST (TimeHelpers, SessionFolderIsMadeOnceUnderTheDataFolder)
{
    ScopedDataHome home;
    const juce::String first = getSessionDirectory();
    EXPECT_TRUE (first.startsWith (home.getDataFolder().getFullPathName() + "/"));
    EXPECT_TRUE (first.endsWith ("/"));
    EXPECT_TRUE (juce::File (first).isDirectory());
    // juce::File drops the trailing slash, so the last folder's name is left: 10 characters of
    // date, the underscore at index 10 and 5 of time make 16.
    const juce::String name = juce::File (first).getFileName();  // "YYYY-MM-DD_hh-mm"
    EXPECT_EQ (name.length(), 16);
    EXPECT_TRUE (name.containsOnly ("0123456789-_"));
    EXPECT_EQ (name[10], '_');
    EXPECT_EQ (getSessionDirectory(), first);
}

TEST (TimeHelpers, DataFilesAreReplacedWholeOrDeleted)
{
    ScopedDataHome home;
    const juce::File folder = home.getRoot();
    const juce::String prefix = folder.getFullPathName() + "/";
    const char first[] = "first", second[] = "second!";

    ASSERT_TRUE (writeDataFile (prefix, "raw.bin", first, 5));
    ASSERT_TRUE (writeDataFile (prefix, "raw.bin", second, 7));
    EXPECT_EQ (folder.getChildFile ("raw.bin").loadFileAsString(), "second!");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);  // no temporary left behind

    // Writing no bytes removes the file and still counts as success.
    EXPECT_TRUE (writeDataFile (prefix, "raw.bin", nullptr, 0));
    EXPECT_FALSE (folder.getChildFile ("raw.bin").exists());
}
} // namespace Linkora::Test
