// Texts that the system hands over (environment variables, process names under /proc, the
// time-zone link) may hold any bytes: each is read as UTF-8 when it is valid and byte by
// byte otherwise, never with a byte lost, swallowed or made up.

#include "ScopedEnv.h"
#include "TestSupport.h"
#include "platform/LocaleEnvironment.h"
#include "platform/Processes.h"
#include "platform/ProxyEnvironment.h"
#include "platform/TimeZoneSource.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace Linkora::Test
{
namespace
{
/** All the bytes of a literal, zero bytes inside it included. */
template <size_t size>
std::string bytes (const char (&literal)[size])
{
    return std::string (literal, size - 1);
}

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** Every byte one character, as the checked conversion reads text that is not UTF-8. */
juce::String latin1 (const std::string& bytes)
{
    juce::String text;
    for (unsigned char c : bytes)
        text += juce::String::charToString ((juce::juce_wchar) c);
    return text;
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

void makeLink (const juce::File& link, const std::string& targetBytes)
{
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink (targetBytes.c_str(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

/** Removes a folder of fakes without reading its links' targets (JUCE's own removal reads
    them as if they were UTF-8). */
void removeFakes (const juce::File& folder) { std::filesystem::remove_all (folder.getFullPathName().toStdString()); }

juce::String proxyList()
{
    Platform::ProxyEnvironmentSettings settings;
    Platform::readProxyEnvironment (settings);
    return settings.proxyList;
}
} // namespace

TEST (SystemText, EnvironmentVariablesAreReadWithinTheirBytes)
{
    // Unset what would otherwise decide before the variable under test.
    const ScopedEnv noAll ("LC_ALL", nullptr), noMessages ("LC_MESSAGES", nullptr), noTime ("LC_TIME", nullptr);
    const ScopedEnv noProxies[] = { { "http_proxy", nullptr }, { "HTTP_PROXY", nullptr }, { "https_proxy", nullptr },
                                    { "HTTPS_PROXY", nullptr }, { "no_proxy", nullptr },   { "NO_PROXY", nullptr } };

    struct Case
    {
        const char* what;
        const char* variable;
        std::string bytes;
        std::function<juce::String()> read;
        juce::String expected;
    };
    const Case cases[] = {
        { "locale name cut inside a sequence", "LANG", "de_DE.\xc3", Platform::getMessagesLocaleName, latin1 ("de_DE.\xc3") },
        { "locale name in Latin-1", "LC_TIME", "fr_FR@\xe9t\xe9", Platform::getTimeLocaleName, latin1 ("fr_FR@\xe9t\xe9") },
        { "locale name in UTF-8", "LANG", "fr_FR@\xc3\xa9t\xc3\xa9", Platform::getMessagesLocaleName, utf8 ("fr_FR@\xc3\xa9t\xc3\xa9") },
        { "proxy user in Latin-1", "http_proxy", "http://j\xfcrgen:pw@proxy:3128", proxyList,
          latin1 ("http=http://j\xfcrgen:pw@proxy:3128") },
        { "proxy user in UTF-8", "https_proxy", "http://j\xc3\xbcrgen@proxy:3128", proxyList,
          utf8 ("https=http://j\xc3\xbcrgen@proxy:3128") },
        { "proxy cut inside a sequence", "HTTP_PROXY", "proxy:3128/\xe2\x82", proxyList, latin1 ("http=proxy:3128/\xe2\x82") },
        { "zone path in Latin-1", "TZ", ":/usr/share/zoneinfo/Europe/Z\xfcrich", [] { return Platform::findTimeZoneName(); },
          latin1 ("Europe/Z\xfcrich") },
        { "zone path cut inside a sequence", "TZ", "/usr/share/zoneinfo/Europe/Berl\xe2", [] { return Platform::findTimeZoneName(); },
          latin1 ("Europe/Berl\xe2") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ScopedEnv variable (c.variable, c.bytes);
        EXPECT_EQ (c.read(), c.expected);
    }
}

TEST (SystemText, ProcessNamesAreReadWithinTheirBytes)
{
    const ScopedDataHome home;
    const juce::File proc = home.getRoot().getChildFile ("proc");

    struct Case
    {
        const char* what;
        const char* file;  // "comm", "cmdline" or "exe" (a link)
        std::string bytes;
        juce::String name;         // runs under this name
        juce::String notThisName;  // and not under this one
    };
    const Case cases[] = {
        { "command name in UTF-8", "comm", "d\xc3\xa6mon\n", utf8 ("d\xc3\xa6mon"), "dmon" },
        { "command name in Latin-1", "comm", "d\xe6mon\n", latin1 ("d\xe6mon"), "dmon" },
        { "command name cut inside a sequence", "comm", "Linkora\xc3\n", latin1 ("Linkora\xc3"), "Linkora" },
        { "command name that starts like UTF-16", "comm", "\xff\xfe" "ab\n", latin1 ("\xff\xfe" "ab"), "ab" },
        { "script path in Latin-1", "cmdline", bytes ("/bin/sh\0/opt/vorn/d\xe6mon\0"), latin1 ("d\xe6mon"), "dmon" },
        { "script path cut inside a sequence", "cmdline", bytes ("/bin/sh\0/opt/Linkora d\xc3\0"),
          latin1 ("Linkora d\xc3"), "Linkora d" },
        { "executable in Latin-1", "exe", "/opt/vorn/d\xe6mon", latin1 ("d\xe6mon"), "dmon" },
        { "deleted executable cut inside a sequence", "exe", "/opt/vorn/Linkora\xe2 (deleted)", latin1 ("Linkora\xe2"),
          "Linkora" },
    };
    int pid = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One fake process at a time, so that no other case's process answers.
        removeFakes (proc);
        const juce::File process = proc.getChildFile (juce::String (++pid));
        if (juce::String (c.file) == "exe")
            makeLink (process.getChildFile ("exe"), c.bytes);
        else
            writeBytes (process.getChildFile (c.file), c.bytes);

        EXPECT_TRUE (Platform::isProcessRunning (c.name, proc));
        EXPECT_FALSE (Platform::isProcessRunning (c.notThisName, proc));
    }
    removeFakes (proc);
}

TEST (SystemText, TimeZoneLinksAreReadWithinTheirBytes)
{
    const ScopedDataHome home;
    const ScopedEnv noTz ("TZ", nullptr);
    const juce::File etc = home.getRoot().getChildFile ("etc");

    struct Case
    {
        const char* what;
        const char* file;  // "localtime" (a link) or "timezone"
        std::string bytes;
        juce::String expected;
    };
    const Case cases[] = {
        { "link in UTF-8", "localtime", "/usr/share/zoneinfo/America/Bogot\xc3\xa1", utf8 ("America/Bogot\xc3\xa1") },
        { "link in Latin-1", "localtime", "/usr/share/zoneinfo/Europe/Z\xfcrich", latin1 ("Europe/Z\xfcrich") },
        { "link cut inside a sequence", "localtime", "../usr/share/zoneinfo/America/Bogot\xc3", latin1 ("America/Bogot\xc3") },
        { "link cut inside a four-byte sequence", "localtime", "/usr/share/zoneinfo/Etc/X\xf0\x9f", latin1 ("Etc/X\xf0\x9f") },
        { "zone file in Latin-1", "timezone", "Europe/Z\xfcrich\n", latin1 ("Europe/Z\xfcrich") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        removeFakes (etc);
        if (juce::String (c.file) == "localtime")
            makeLink (etc.getChildFile ("localtime"), c.bytes);
        else
            writeBytes (etc.getChildFile ("timezone"), c.bytes);
        EXPECT_EQ (Platform::findTimeZoneName (etc), c.expected);
    }
    removeFakes (etc);
}
} // namespace Linkora::Test
