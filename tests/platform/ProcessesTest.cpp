#include "ScopedEnv.h"
#include "TestSupport.h"
#include "platform/Processes.h"
#include "platform/WebBrowser.h"

#include <unistd.h>

namespace Linkora::Test
{
/** A shell script with a long name containing blanks, like the daemon's: it writes its
    process id and runs until its id file is deleted. */
class ScriptProcessTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        scriptName = "Linkora Test Daemon " + juce::String (::getpid());
        script = dataHome.getRoot().getChildFile (scriptName);
        pidFile = dataHome.getRoot().getChildFile ("script.pid");
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n"
                                             "echo $$ > \"" + pidFile.getFullPathName() + ".part\"\n"
                                             "mv \"" + pidFile.getFullPathName() + ".part\" \""
                                             + pidFile.getFullPathName() + "\"\n"
                                             "while [ -e \"" + pidFile.getFullPathName() + "\" ]; do sleep 0.05; done\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));
    }

    void TearDown() override { pidFile.deleteFile(); }  // ends the script if a test left it running

    juce::String scriptName;
    juce::File script, pidFile;
};

TEST_F (ScriptProcessTest, StartedScriptIsFoundByItsFileNameInAnyCaseUntilItEnds)
{
    ASSERT_GT (scriptName.length(), 15);  // longer than a command name can be
    EXPECT_FALSE (Platform::isProcessRunning (scriptName));

    ASSERT_TRUE (Platform::startProcess (script));
    ASSERT_TRUE (waitUntil ([this] { return pidFile.existsAsFile(); }));
    const juce::String pid = pidFile.loadFileAsString().trim();
    const juce::File processFolder ("/proc/" + pid);

    EXPECT_TRUE (Platform::isProcessRunning (scriptName));
    EXPECT_TRUE (Platform::isProcessRunning (scriptName.toUpperCase()));
    EXPECT_FALSE (Platform::isProcessRunning (scriptName + "x"));

    // Once the script ends, nobody has to wait for it: it is reaped, not left as a zombie.
    ASSERT_TRUE (pidFile.deleteFile());
    EXPECT_TRUE (waitUntil ([&] { return ! processFolder.exists(); })) << "process " << pid << " was not reaped";
    EXPECT_FALSE (Platform::isProcessRunning (scriptName));
}

TEST_F (ScriptProcessTest, StartingFailsForAMissingOrNonExecutableFile)
{
    EXPECT_FALSE (Platform::startProcess (dataHome.getRoot().getChildFile ("no such program")));
    ASSERT_TRUE (script.setExecutePermission (false));
    EXPECT_FALSE (Platform::startProcess (script));
    juce::Thread::sleep (100);
    EXPECT_FALSE (pidFile.existsAsFile());
}

TEST (Processes, TheTestItselfRunsUnderItsExecutableName)
{
    const juce::String self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    EXPECT_TRUE (Platform::isProcessRunning (self));
    EXPECT_TRUE (Platform::isProcessRunning (self.toUpperCase()));
    EXPECT_FALSE (Platform::isProcessRunning (self + "-not"));
}

TEST_F (DataHomeTest, AWebPageGoesToTheBrowserAsOneArgumentThatNoShellReads)
{
    // The "browser" writes each argument it gets on a line of its own.
    const auto browser = dataHome.getRoot().getChildFile ("browser");
    const auto pages = dataHome.getRoot().getChildFile ("pages");
    ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                          + pages.getFullPathName() + ".part\"\nmv \"" + pages.getFullPathName()
                                          + ".part\" \"" + pages.getFullPathName() + "\"\n",
                                          false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));
    ScopedEnv chosen ("LINKORA_BROWSER", browser.getFullPathName());

    const juce::String url = "https://members.example/setup/a b;touch \"$HOME/owned\"&x=`id`";
    ASSERT_TRUE (Platform::openInBrowser (url));
    ASSERT_TRUE (waitUntil ([&] { return pages.existsAsFile(); }));
    EXPECT_EQ (pages.loadFileAsString(), url + "\n");
    EXPECT_FALSE (dataHome.getRoot().getChildFile ("owned").exists());

    ScopedEnv missing ("LINKORA_BROWSER", dataHome.getRoot().getChildFile ("no such browser").getFullPathName());
    EXPECT_FALSE (Platform::openInBrowser (url));
}
} // namespace Linkora::Test
