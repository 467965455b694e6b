/*
 * Gives each test process a folder of its own and each ScopedDataHome a fresh folder inside it,
 * named after the running test. A ScopedDataHome saves the two XDG variables, points them at its
 * folder and puts them back at its end, so nested ones must end in reverse order. waitUntil is the
 * polling wait that other test helpers build on.
 */
#include "TestSupport.h"
#include "DeadlineScale.h"
#include "core/DataFolder.h"

#include <juce_events/juce_events.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace Linkora::Test
{
namespace
{
// Answers whether the variable was set at all, so that restoreEnv can tell an empty value from an
// unset one and remove the latter again.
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

juce::File makeProcessFolder()
{
    // A program "web_tests" run as shard 2 with process id 4711 gets the folder
    // "web_tests-shard2-4711".
    juce::String name = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    if (const char* shard = std::getenv ("GTEST_SHARD_INDEX"))
        name << "-shard" << shard;
    name << "-" << (int) ::getpid();
    const auto folder = juce::File (LINKORA_BINARY_DIR).getChildFile ("Testing/logs").getChildFile (name);
    folder.deleteRecursively();  // left by an earlier process that had the same id
    folder.createDirectory();
    return folder;
}

/** The name of the running test as a folder name ("run" outside a test). */
juce::String currentTestName()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return "run";
    // Parameterized tests have slashes in their names, which would make nested folders:
    // "Modes/Proxy.Works/0" becomes "Modes_Proxy.Works_0".
    return (juce::String (test->test_suite_name()) + "." + test->name()).replaceCharacter ('/', '_');
}
} // namespace

const juce::File& getProcessFolder()
{
    // Made on the first call only; a second makeProcessFolder would delete what the run has
    // already written.
    static const juce::File folder = makeProcessFolder();
    return folder;
}

ScopedDataHome::ScopedDataHome()
{
    // A second home within the same test finds the name taken and gets a number after it.
    m_root = getProcessFolder().getNonexistentChildFile (currentTestName(), {}, false);
    m_root.createDirectory();
    m_hadDataHome = saveEnv ("XDG_DATA_HOME", m_oldDataHome);
    m_hadConfigHome = saveEnv ("XDG_CONFIG_HOME", m_oldConfigHome);
    ::setenv ("XDG_DATA_HOME", m_root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", m_root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    // Comes after the variables have changed, as in the destructor.
    resetAppDataDirectory();
}

ScopedDataHome::~ScopedDataHome()
{
    restoreEnv ("XDG_DATA_HOME", m_hadDataHome, m_oldDataHome);
    restoreEnv ("XDG_CONFIG_HOME", m_hadConfigHome, m_oldConfigHome);
    resetAppDataDirectory();
    if (::testing::Test::HasFailure())
        std::fprintf (stderr, "The data folder of the failed test is kept: %s\n", m_root.getFullPathName().toRawUTF8());
    else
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

bool waitUntil (const std::function<bool()>& condition, int timeoutMs, int pollMs, bool pumpMessages)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs * deadlineScale();
    while (! condition())
    {
        // The condition may have come true during the last sleep or dispatch, so it decides once
        // more before the wait counts as failed.
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return condition();
        // Only looks for a message manager, so that a wait never creates one. Other threads sleep
        // even with `pumpMessages`, since only the message thread may run the dispatch loop.
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        if (pumpMessages && messages != nullptr && messages->isThisTheMessageThread())
            messages->runDispatchLoopUntil (pollMs);
        else
            juce::Thread::sleep (pollMs);
    }
    return true;
}
} // namespace Linkora::Test
