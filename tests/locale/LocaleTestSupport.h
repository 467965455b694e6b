#pragma once

#include "LogTestSupport.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Linkora::Test
{
/** Sets environment variables for the life of the object (a null value unsets one) and
    puts back what was there before. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values)
            set (name, value);
    }

    ~ScopedEnvironment()
    {
        for (const auto& [name, old] : m_saved)
        {
            if (old.first)
                ::setenv (name.c_str(), old.second.c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
    }

    void set (const char* name, const char* value)
    {
        if (m_saved.count (name) == 0)
        {
            const char* old = std::getenv (name);
            m_saved[name] = { old != nullptr, old != nullptr ? old : "" };
        }
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

private:
    std::map<std::string, std::pair<bool, std::string>> m_saved;
};

/** The locale variables that choose languages and formats, all unset, plus LANGUAGE. */
inline ScopedEnvironment makeCleanLocaleEnvironment()
{
    return ScopedEnvironment ({ { "LC_ALL", nullptr }, { "LC_MESSAGES", nullptr }, { "LC_TIME", nullptr },
                                { "LANG", nullptr }, { "LANGUAGE", nullptr }, { "LOCPATH", nullptr } });
}

/** Compiles a .po text with msgfmt into <folder>/<code>/LC_MESSAGES/vornlinkora.mo. */
inline bool compileCatalogue (const juce::File& folder, const juce::String& code, const juce::String& poText)
{
    const juce::File messages = folder.getChildFile (code).getChildFile ("LC_MESSAGES");
    messages.createDirectory();
    const juce::File po = messages.getChildFile ("vornlinkora.po");
    po.replaceWithText (poText);
    juce::ChildProcess msgfmt;
    if (! msgfmt.start (juce::StringArray { LINKORA_MSGFMT, "-o", messages.getChildFile ("vornlinkora.mo").getFullPathName(),
                                            po.getFullPathName() }))
        return false;
    msgfmt.waitForProcessToFinish (30000);
    return msgfmt.getExitCode() == 0;
}

/** Compiles a locale's definition into folder/<name> with localedef, so that a test can
    use it through LOCPATH whether or not the system has it. */
inline bool compileLocale (const juce::File& folder, const juce::String& input, const juce::String& name)
{
    juce::ChildProcess localedef;
    if (! localedef.start (juce::StringArray { "localedef", "-i", input, "-f", "UTF-8", "--no-archive",
                                               folder.getChildFile (name).getFullPathName() }))
        return false;
    localedef.readAllProcessOutput();
    localedef.waitForProcessToFinish (60000);
    return folder.getChildFile (name).getChildFile ("LC_TIME").existsAsFile();
}
} // namespace Linkora::Test
