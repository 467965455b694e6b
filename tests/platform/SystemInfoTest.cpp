// What the error report learns about the system from outside helpers: the default web
// browser from the desktop's own tools, run without a shell and under a time limit.

#include "ScopedEnv.h"
#include "TestSupport.h"
#include "platform/ProgramOutput.h"
#include "platform/SystemInfo.h"

#include <csignal>
#include <cerrno>
#include <sys/types.h>

namespace Linkora::Test
{
namespace
{
/** A folder of stand-in helper programs that is the whole PATH while the object lives. */
class FakeTools : public DataHomeTest
{
protected:
    juce::File bin() const { return dataHome.getRoot().getChildFile ("bin"); }

    /** A program `name` whose body is this shell text (null: no such program). */
    void tool (const char* name, const char* body)
    {
        if (body == nullptr)
            return;
        const auto file = bin().getChildFile (name);
        ASSERT_TRUE (bin().createDirectory());
        ASSERT_TRUE (file.replaceWithText (juce::String ("#!/bin/sh\n") + body + "\n", false, false, "\n"));
        ASSERT_TRUE (file.setExecutePermission (true));
    }

    std::unique_ptr<ScopedEnv> path;
    void usePath() { path = std::make_unique<ScopedEnv> ("PATH", bin().getFullPathName()); }
};

struct BrowserCase
{
    const char* what;
    const char* settings;  // body of xdg-settings, null: absent
    const char* mime;      // body of xdg-mime, null: absent
    const char* expected;
};

const BrowserCase browserCases[] = {
    { "settings answer", "echo firefox-esr.desktop", "echo other.desktop", "firefox-esr.desktop" },
    { "settings absent", nullptr, "echo chromium.desktop", "chromium.desktop" },
    { "settings fails", "echo half.desktop; exit 1", "echo b.desktop", "b.desktop" },
    { "settings says nothing", "exit 0", "echo '  c.desktop  '", "c.desktop" },
    { "only the first line", "printf 'd.desktop\\nnoise\\n'", nullptr, "d.desktop" },
    { "settings hangs", "exec /bin/sleep 60", "echo e.desktop", "e.desktop" },
    { "nothing found", "exit 0", "exit 3", "unknown" },
    { "no helpers at all", nullptr, nullptr, "unknown" },
};

TEST_F (FakeTools, DefaultWebBrowserTakesTheFirstHelperThatAnswers)
{
    for (const auto& c : browserCases)
    {
        SCOPED_TRACE (c.what);
        bin().deleteRecursively();
        ASSERT_TRUE (bin().createDirectory());
        tool ("xdg-settings", c.settings);
        tool ("xdg-mime", c.mime);
        usePath();
        EXPECT_EQ (Platform::getDefaultWebBrowser(), juce::String (c.expected));
        path.reset();
    }
}

TEST_F (FakeTools, ForeignBytesInAnAnswerAreKeptNotDropped)
{
    tool ("xdg-settings", "printf '\\377\\376.desktop\\n'");
    usePath();
    const auto browser = Platform::getDefaultWebBrowser();
    EXPECT_EQ (browser, juce::String::charToString (0xff) + juce::String::charToString (0xfe) + ".desktop");
}

TEST_F (FakeTools, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    const auto answer = Platform::readProgramOutput ({ "/bin/echo", "$(id)", "a;b", "'q'" }, 10000);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (*answer, "$(id) a;b 'q'\n");
}

TEST_F (FakeTools, ASlowProgramIsKilledAndReaped)
{
    const auto pidFile = dataHome.getRoot().getChildFile ("pid");
    tool ("slow", (juce::String ("echo $$ > '") + pidFile.getFullPathName() + "'; echo early; exec /bin/sleep 60").toRawUTF8());
    usePath();
    EXPECT_FALSE (Platform::readProgramOutput ({ "slow" }, 2000).has_value());
    const pid_t pid = (pid_t) pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (pid, 0);
    // Gone for good: a child killed but not reaped would still answer as a zombie.
    EXPECT_NE (::kill (pid, 0), 0);
    EXPECT_EQ (errno, ESRCH);
}

TEST_F (FakeTools, AProgramThatCannotStartAnswersNothing)
{
    usePath();
    EXPECT_FALSE (Platform::readProgramOutput ({ "no-such-helper" }, 1000).has_value());
    EXPECT_FALSE (Platform::readProgramOutput ({}, 1000).has_value());
}
} // namespace
} // namespace Linkora::Test
