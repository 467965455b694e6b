#include "TimeHelpers.h"
#include "CurlLibrary.h"
#include "DataFolder.h"
#include "FileReplacement.h"
#include "Log.h"

#include <atomic>
#include <cstdio>

namespace Linkora
{
static constexpr const char* kLogSource = "TimeHelpers";

namespace
{
std::atomic<bool> offsetComputed { false };
std::atomic<int> timezoneOffset { 0 };

bool sessionComputed = false;
juce::String sessionDirectory;
} // namespace

std::optional<std::tm> localTime (std::time_t seconds)
{
    std::tm result {};
    if (::localtime_r (&seconds, &result) == nullptr)
        return std::nullopt;
    return result;
}

std::optional<std::tm> gmTime (std::time_t seconds)
{
    std::tm result {};
    if (::gmtime_r (&seconds, &result) == nullptr)
        return std::nullopt;
    return result;
}

void getTimezoneOffsets()
{
    LK_LOG (LogDebug, "getTimezoneOffsets\n");
    ::tzset();
    const std::time_t now = std::time (nullptr);
    auto local = localTime (now);
    auto utc = gmTime (now);
    int offset = 0;
    if (local && utc)
    {
        // The UTC fields read back as local standard time, minus the local fields as they
        // are: the seconds to add to local standard time to get UTC (UTC+1 gives -3600,
        // in summer too).
        std::tm utcAsLocal = *utc;
        utcAsLocal.tm_isdst = 0;
        std::tm localNow = *local;
        offset = (int) (std::mktime (&utcAsLocal) - std::mktime (&localNow));
    }
    if ((long) ::timezone != (long) offset)
        LK_LOG (LogWarning, "timezone error?  timezone %d, calculated offset %d\n", (int) ::timezone, offset);
    const int dstBias = ::daylight != 0 ? 3600 : 0;
    LK_LOG (LogDebug, "TZ offsets are: tzoffset=%d, dstoffset=%d\n", offset, dstBias);
    timezoneOffset = offset;
    offsetComputed = true;
}

int getTimezoneOffset()
{
    if (! offsetComputed.load())
        getTimezoneOffsets();
    return timezoneOffset.load();
}

void resetTimezoneOffset()
{
    offsetComputed = false;
}

juce::int64 parseHttpDate (const juce::String& text)
{
    // libcurl's failure value when it cannot be loaded, as for a text it cannot read.
    const auto* curl = CurlLibrary::load();
    const juce::int64 seconds = curl != nullptr ? (juce::int64) curl->getdate (text.toRawUTF8(), nullptr) : -1;
    return (seconds + getTimezoneOffset()) * 1000;
}

juce::String formatHttpDate (juce::int64 millisecondsSince1970)
{
    // The text says GMT, so it is read with gmtime: local time would be off by the zone's
    // offset (and by another hour in summer). The names are HTTP's own, not the locale's.
    static constexpr const char* days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static constexpr const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto utc = gmTime ((std::time_t) (millisecondsSince1970 / 1000));
    if (! utc || utc->tm_wday < 0 || utc->tm_wday > 6 || utc->tm_mon < 0 || utc->tm_mon > 11)
        return {};
    char text[64] = {};
    std::snprintf (text, sizeof (text), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc->tm_wday], utc->tm_mday,
                   months[utc->tm_mon], utc->tm_year + 1900, utc->tm_hour, utc->tm_min, utc->tm_sec);
    return text;
}

const juce::String& getSessionDirectory()
{
    if (! sessionComputed)
    {
        const juce::String base = getAppDataDirectory();
        auto local = localTime (std::time (nullptr));
        char name[32] = {};
        if (local)
            std::strftime (name, sizeof (name), "%Y-%m-%d_%H-%M", &*local);
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (base + juce::String (name)));
        folder.createDirectory();
        sessionDirectory = folder.isDirectory() && local ? folder.getFullPathName() + "/" : base;
        sessionComputed = true;
    }
    return sessionDirectory;
}

bool writeDataFile (const juce::String& folder, const juce::String& fileName, const void* data, int size)
{
    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (folder + fileName));
    if (size <= 0 || data == nullptr)
        return target.deleteFile();

    return replaceFileContents (target, data, (size_t) size);
}
} // namespace Linkora
