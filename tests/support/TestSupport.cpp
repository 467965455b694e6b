#include "TestSupport.h"
#include "app/DataFolder.h"

#include <cstdlib>

namespace Linkora::Test
{
namespace
{
bool saveEnv (const char* name, juce::String& value)
{
    if (const char* v = std::getenv (name))
    {
        value = v;
        return true;
    }
    return false;
}

void restoreEnv (const char* name, bool had, const juce::String& value)
{
    if (had)
        ::setenv (name, value.toRawUTF8(), 1);
    else
        ::unsetenv (name);
}
} // namespace

ScopedDataHome::ScopedDataHome()
{
    m_root = juce::File::createTempFile ("linkora-test");
    m_root.createDirectory();
    m_hadDataHome = saveEnv ("XDG_DATA_HOME", m_oldDataHome);
    m_hadConfigHome = saveEnv ("XDG_CONFIG_HOME", m_oldConfigHome);
    ::setenv ("XDG_DATA_HOME", m_root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", m_root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    resetAppDataDirectory();
}

ScopedDataHome::~ScopedDataHome()
{
    restoreEnv ("XDG_DATA_HOME", m_hadDataHome, m_oldDataHome);
    restoreEnv ("XDG_CONFIG_HOME", m_hadConfigHome, m_oldConfigHome);
    resetAppDataDirectory();
    m_root.deleteRecursively();
}

juce::File ScopedDataHome::getDataFolder() const
{
    return m_root.getChildFile ("data/Vorn/VornNet Linkora");
}

juce::String readFile (const juce::File& file)
{
    return file.existsAsFile() ? file.loadFileAsString() : juce::String();
}
} // namespace Linkora::Test
