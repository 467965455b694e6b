#include "LocaleEnvironment.h"
#include "OutsideText.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

extern "C" int _nl_msg_cat_cntr; // glibc: bumping it invalidates cached translations

namespace Linkora::Platform
{
namespace
{
juce::String firstSetVariable (std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (juce::String value = textFromEnvironment (name); value.isNotEmpty())
            return value;
    return {};
}

/** A locale object for the time category of a locale name; null when not installed. */
struct TimeLocale
{
    explicit TimeLocale (const juce::String& name)
    {
        if (name.isNotEmpty())
            handle = ::newlocale (LC_TIME_MASK, name.toRawUTF8(), (locale_t) 0);
    }
    ~TimeLocale()
    {
        if (handle != (locale_t) 0)
            ::freelocale (handle);
    }
    locale_t handle = (locale_t) 0;
};

// The catalogue search list is passed to the C library through LANGUAGE itself, so the
// user's own list is kept aside when the program first writes its own there.
struct LanguageLists
{
    std::mutex lock;
    bool written = false;
    juce::String writtenList, usersList;
};
LanguageLists& languageLists()
{
    static LanguageLists lists;
    return lists;
}
} // namespace

juce::String getMessagesLocaleName() { return firstSetVariable ({ "LC_ALL", "LC_MESSAGES", "LANG" }); }

juce::String getPreferredLanguages()
{
    auto& lists = languageLists();
    const juce::String current = textFromEnvironment ("LANGUAGE");
    const std::lock_guard<std::mutex> held (lists.lock);
    return lists.written && current == lists.writtenList ? lists.usersList : current;
}

juce::String getTimeLocaleName() { return firstSetVariable ({ "LC_ALL", "LC_TIME", "LANG" }); }

bool useNeutralUtf8Locale()
{
    for (const char* name : { "C.UTF-8", "C.utf8" })
    {
        if (std::setlocale (LC_CTYPE, name) != nullptr)
        {
            std::setlocale (LC_MESSAGES, name);
            return true;
        }
    }
    // The C library ignores the language list while messages are in the plain "C" locale;
    // the user's own messages locale, if installed, lifts that.
    const char* messages = std::setlocale (LC_MESSAGES, "");
    return messages != nullptr && std::strcmp (messages, "C") != 0 && std::strcmp (messages, "POSIX") != 0;
}

void setMessageLanguages (const juce::String& colonSeparatedCodes)
{
    auto& lists = languageLists();
    {
        const std::lock_guard<std::mutex> held (lists.lock);
        const juce::String current = textFromEnvironment ("LANGUAGE");
        if (! lists.written || current != lists.writtenList)
            lists.usersList = current;
        lists.written = true;
        lists.writtenList = colonSeparatedCodes;
    }
    ::setenv ("LANGUAGE", colonSeparatedCodes.toRawUTF8(), 1);
    ++_nl_msg_cat_cntr;
}

juce::String getInstalledDateFormat (const juce::String& localeName)
{
    TimeLocale locale (localeName);
    if (locale.handle == (locale_t) 0)
        return {};
    return textFromOutside (::nl_langinfo_l (D_FMT, locale.handle));
}

juce::String formatDate (const juce::String& localeName, const juce::String& pattern, int year, int month, int day)
{
    std::tm date {};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    // Fills in the weekday and day of the year, which some patterns show.
    std::tm normalised = date;
    if (::timegm (&normalised) != (std::time_t) -1)
        date = normalised;

    TimeLocale locale (localeName);
    locale_t rules = locale.handle;
    TimeLocale cLocale ("C");
    if (rules == (locale_t) 0)
        rules = cLocale.handle;
    if (rules == (locale_t) 0 || pattern.isEmpty())
        return {};

    // A locale whose character set is not UTF-8 writes its month names in that set.
    char text[256] = {};
    const size_t length = ::strftime_l (text, sizeof (text), pattern.toRawUTF8(), &date, rules);
    return textFromOutside (text, length);
}
} // namespace Linkora::Platform
