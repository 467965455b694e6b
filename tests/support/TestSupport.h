#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>
#include <functional>

namespace Linkora::Test
{
/** This test process's own folder, "<build>/Testing/logs/<program>[-shard<i>]-<pid>": the
    program's data and settings folders (its log "linkora.log" among them) for the whole
    run, each test's own data folder and the logs the suites keep. Test processes that run
    side by side never share a file. Deleted when every test passed; kept, and its path
    printed, when one failed. */
const juce::File& getProcessFolder();

/** Points XDG_DATA_HOME (and XDG_CONFIG_HOME) at a fresh folder inside the process folder
    for the lifetime of the object, so that a test never touches the user's real data
    folder nor another test's. Removed afterwards, unless the test running at that point
    failed: then it stays with its logs for a look (and its path is printed). */
class ScopedDataHome
{
public:
    ScopedDataHome();
    ~ScopedDataHome();

    const juce::File& getRoot() const { return m_root; }
    /** "<root>/Vorn/VornNet Linkora" (the program's data folder under this root). */
    juce::File getDataFolder() const;

private:
    juce::File m_root;
    juce::String m_oldDataHome, m_oldConfigHome;
    bool m_hadDataHome = false, m_hadConfigHome = false;
};

/** A gtest fixture that isolates the data folder per test. */
class DataHomeTest : public ::testing::Test
{
protected:
    ScopedDataHome dataHome;
};

/** Reads a whole text file (empty when missing). */
juce::String readFile (const juce::File& file);

/** The one wait of the tests: looks at `condition` every `pollMs` until it holds or
    `timeoutMs` have passed, and answers whether it held (a last look is taken at the
    deadline). With `pumpMessages`, on the message thread, JUCE messages are delivered
    between looks, so timers and asynchronous updates go on meanwhile. The deadline is
    longer in sanitizer builds and by LINKORA_TEST_TIME_FACTOR, since it only bounds how
    long a failing test waits. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000, int pollMs = 5, bool pumpMessages = false);
} // namespace Linkora::Test
