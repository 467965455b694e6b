/*
 * Starts real scripts to check how the program finds, launches and reads other programs, and what
 * it hands to a web browser. The scripts report through files that they write under a name ending
 * in .part and then rename, so a test can wait for the final name and read a complete report. For
 * the browser tests LINKORA_BROWSER names a recording script, which takes the place of a real
 * browser. Other tests look at what a child gets from this process, down to its open descriptors,
 * and at what is left of it after it ends.
 */
#include "ScopedEnv.h"
#include "TestSupport.h"
#include "platform/ProgramOutput.h"
#include "platform/Processes.h"
#include "platform/WebBrowser.h"

#include <fcntl.h>
#include <sys/socket.h>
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
        // The process id keeps the name apart from that of a script started by another run of
        // these tests, which a search by name would find as well.
        scriptName = "Linkora Test Daemon " + juce::String (::getpid());
        script = dataHome.getRoot().getChildFile (scriptName);
        pidFile = dataHome.getRoot().getChildFile ("script.pid");
        // The script's life hangs on the id file: it appears by a rename, so it is never seen half
        // written, and the loop looks for it every 0.05 seconds and ends when it is gone.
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
    // Nothing is started in SetUp, so the name must not be found yet.
    EXPECT_FALSE (Platform::isProcessRunning (scriptName));

    ASSERT_TRUE (Platform::startProcess (script));
    ASSERT_TRUE (waitUntil ([this] { return pidFile.existsAsFile(); }));
    const juce::String pid = pidFile.loadFileAsString().trim();
    // A zombie keeps its folder in /proc until its parent collects it, so the folder's
    // disappearance shows that the process was reaped and not just that it ended.
    const juce::File processFolder ("/proc/" + pid);

    EXPECT_TRUE (Platform::isProcessRunning (scriptName));
    EXPECT_TRUE (Platform::isProcessRunning (scriptName.toUpperCase()));
    // One more letter at the end must not match. A comparison of only the first 15 characters, as
    // many as Linux keeps of a command name, would take the two names for the same.
    EXPECT_FALSE (Platform::isProcessRunning (scriptName + "x"));

    // Once the script ends, nobody has to wait for it: it is reaped, not left as a zombie.
    ASSERT_TRUE (pidFile.deleteFile());
    EXPECT_TRUE (waitUntil ([&] { return ! processFolder.exists(); })) << "process " << pid << " was not reaped";
    // With the process gone, the search by name has to agree.
    EXPECT_FALSE (Platform::isProcessRunning (scriptName));
}

TEST_F (ScriptProcessTest, StartingFailsForAMissingOrNonExecutableFile)
{
    EXPECT_FALSE (Platform::startProcess (dataHome.getRoot().getChildFile ("no such program")));
    // SetUp made the script executable; without that permission the start must report failure to
    // the caller, not fail unseen in a child.
    ASSERT_TRUE (script.setExecutePermission (false));
    EXPECT_FALSE (Platform::startProcess (script));
    // Gives a script that was started after all the time to write its id file, so that its absence
    // means something.
    juce::Thread::sleep (100);
    EXPECT_FALSE (pidFile.existsAsFile());
}

TEST (Processes, TheTestItselfRunsUnderItsExecutableName)
{
    // The test program is a process that certainly runs, so the search is checked here without
    // starting anything.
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
    // Loops over "$@" in quotes, so an argument with blanks stays on one line and two arguments
    // would give two lines.
    ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                          + pages.getFullPathName() + ".part\"\nmv \"" + pages.getFullPathName()
                                          + ".part\" \"" + pages.getFullPathName() + "\"\n",
                                          false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));
    ScopedEnv chosen ("LINKORA_BROWSER", browser.getFullPathName());

    // Holds a semicolon, quotes, a variable, backticks and $( ), each of which a shell would act
    // on. Read by a shell, the part after the semicolon would run touch and create "owned".
    const juce::String url = "https://members.example/setup/a;touch${IFS}\"$HOME/owned\"&x=`id`|$(id)";
    ASSERT_TRUE (Platform::openInBrowser (url));
    ASSERT_TRUE (waitUntil ([&] { return pages.existsAsFile(); }));
    // Exactly one line, equal to the address: nothing was split off, expanded or quoted again on
    // the way.
    EXPECT_EQ (pages.loadFileAsString(), url + "\n");
    EXPECT_FALSE (dataHome.getRoot().getChildFile ("owned").exists());

    // Replaces the first setting while that is still in scope; a browser that cannot be started
    // has to be reported as a failure.
    ScopedEnv missing ("LINKORA_BROWSER", dataHome.getRoot().getChildFile ("no such browser").getFullPathName());
    EXPECT_FALSE (Platform::openInBrowser (url));
}

TEST_F (DataHomeTest, AStartedProgramHoldsNoDescriptorOfOursBeyondTheStandardThree)
{
    // Descriptors of the kinds the program holds (a file, a socket pair like the toolkit's),
    // opened without close-on-exec: a started program must not get them all the same.
    const auto held = dataHome.getRoot().getChildFile ("held");
    ASSERT_TRUE (held.replaceWithText ("ours"));
    // O_CLOEXEC is left out on purpose: a plain fork and exec would pass this descriptor on, so
    // the launcher itself has to keep it back.
    const int file = ::open (held.getFullPathName().toRawUTF8(), O_RDONLY);
    int pair[2] = { -1, -1 };
    ASSERT_GE (file, 0);
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, pair), 0);

    // The child names each descriptor it holds and what it is; the one it lists with is its own.
    const auto lister = dataHome.getRoot().getChildFile ("list-descriptors");
    // With an argument the script writes its list to that file, without one to standard output, so
    // it serves the launchers that return nothing to read as well as the one that captures output.
    // Entries that no longer exist when they are looked at are left out.
    ASSERT_TRUE (lister.replaceWithText ("#!/usr/bin/env python3\n"
                                         "import os, sys\n"
                                         "listing = ['%s %s' % (fd, os.readlink('/proc/self/fd/' + fd))\n"
                                         "           for fd in os.listdir('/proc/self/fd') if os.path.exists('/proc/self/fd/' + fd)]\n"
                                         "text = '\\n'.join(sorted(listing)) + '\\n'\n"
                                         "if len(sys.argv) > 1:\n"
                                         "    open(sys.argv[1] + '.part', 'w').write(text)\n"
                                         "    os.rename(sys.argv[1] + '.part', sys.argv[1])\n"
                                         "else:\n"
                                         "    sys.stdout.write(text)\n",
                                         false, false, "\n"));
    ASSERT_TRUE (lister.setExecutePermission (true));

    // Waits up to 20 seconds for the child's list. The check is an EXPECT because a fatal
    // assertion cannot be used in a function that returns a value.
    const auto listed = [&] (const char* name) {
        const auto out = dataHome.getRoot().getChildFile (name);
        EXPECT_TRUE (waitUntil ([&] { return out.existsAsFile(); }, 20000)) << name;
        return out.loadFileAsString();
    };
    struct Case
    {
        const char* launcher;
        std::function<juce::String()> run;
    };
    // One row for each way of starting a program: by file with arguments, by a list whose first
    // entry is the program, and with its output captured. Every run returns the child's list as
    // text.
    const Case cases[] = {
        { "startProcess", [&] {
             EXPECT_TRUE (Platform::startProcess (lister, { dataHome.getRoot().getChildFile ("by-path").getFullPathName() }));
             return listed ("by-path");
         } },
        { "startProgram", [&] {
             EXPECT_TRUE (Platform::startProgram ({ lister.getFullPathName(), dataHome.getRoot().getChildFile ("by-name").getFullPathName() }));
             return listed ("by-name");
         } },
        { "readProgramOutput", [&] { return Platform::readProgramOutput ({ lister.getFullPathName() }, 20000, 65536).value_or ("(failed)"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.launcher);
        juce::StringArray lines;
        lines.addLines (c.run().trim());
        // A child should have at least descriptors 0, 1 and 2. This also catches a run without a
        // list: "(failed)" is a single line.
        ASSERT_GE (lines.size(), 3) << lines.joinIntoString ("\n");
        for (const auto& line : lines)
        {
            // Reads the number at the start of the line and stops at the blank, so "12
            // socket:[345]" gives 12.
            const int fd = line.getIntValue();
            // A descriptor open on the listed folder itself shows a path such as /proc/123/fd.
            const bool itsOwnListing = line.fromFirstOccurrenceOf (" ", false, false).endsWith ("/fd");
            EXPECT_TRUE (fd <= 2 || itsOwnListing) << "inherited: " << line;
        }
    }
    ::close (file);
    ::close (pair[0]);
    ::close (pair[1]);
}

/** A "browser" that notes each argument it gets and, when the argument names a file, a copy
    of that file and its mode, as the file was when the browser started. */
class RecordingBrowserTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        browser = dataHome.getRoot().getChildFile ("browser");
        // Puts its notes beside itself by way of $0. The arguments are renamed into place last, so
        // once browser.args exists, the mode and the copy are complete.
        ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\n"
                                              "if [ -f \"$1\" ]; then stat -c %a \"$1\" > \"$0.mode\"; cp \"$1\" \"$0.copy\"; fi\n"
                                              "printf '%s\\n' \"$@\" > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n",
                                              false, false, "\n"));
        ASSERT_TRUE (browser.setExecutePermission (true));
    }

    /** The arguments of the browser's start; "" when it did not start within the wait. */
    juce::String waitForArguments (int timeoutMs = 20000)
    {
        const auto args = browser.getSiblingFile ("browser.args");
        // The result of the wait is not needed, since a missing file loads as an empty text. The
        // file is not deleted afterwards, so a later call in the same test returns at once with
        // what is there.
        waitUntil ([&] { return args.existsAsFile(); }, timeoutMs);
        return args.loadFileAsString();
    }

    juce::File browser;
};

TEST_F (RecordingBrowserTest, OnlyAWebAddressIsHandedToTheBrowser)
{
    ScopedEnv chosen ("LINKORA_BROWSER", browser.getFullPathName());
    // Each entry breaks one rule for an address: it must begin with http or https, name a host,
    // and hold no blank or control character.
    const char* refused[] = {
        "-new-window",                        // an option to the browser
        "--help https://members.example/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "https://",                           // no host
        "http:///path",
        "https://members.example/a\nb",       // control characters
        "https://members.example/\x1b[2J",
        "https://members.example/a b",        // a blank splits it for some openers
        " https://members.example/",
        "ftp://members.example/",
    };
    for (const char* address : refused)
    {
        SCOPED_TRACE (address);
        EXPECT_FALSE (Platform::openInBrowser (address));
        // The private way must refuse the same addresses, and not write a page that forwards to
        // them.
        EXPECT_FALSE (Platform::openInBrowserPrivately (address, dataHome.getRoot()));
    }
    // One short wait covers all the refused calls above, since any start would have left the file
    // behind.
    EXPECT_EQ (waitForArguments (300), "") << "the browser was started";

    // The scheme is accepted in capitals, and the address arrives unchanged, with its fragment and
    // comma.
    ASSERT_TRUE (Platform::openInBrowser ("HTTPS://members.example/support#p/1,2"));
    EXPECT_EQ (waitForArguments(), "HTTPS://members.example/support#p/1,2\n");
}

TEST_F (RecordingBrowserTest, AnAddressWithASecretReachesTheBrowserThroughAPrivatePage)
{
    ScopedEnv chosen ("LINKORA_BROWSER", browser.getFullPathName());
    const juce::String token = "a1b2c3d4e5f6";
    // The quotes, angle brackets and ampersand would end or alter an HTML attribute if they were
    // written into the page as they are.
    const juce::String url = "https://members.example/setup/" + token + "?next=\"<x>&y='1'";
    const auto folder = dataHome.getRoot().getChildFile ("data");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (Platform::openInBrowserPrivately (url, folder));

    const auto arguments = waitForArguments().trim();
    // Other users can commonly read a process's arguments, so the token must not be among them;
    // the browser gets the path of a page instead.
    EXPECT_FALSE (arguments.contains (token)) << arguments;
    const juce::File page (arguments);
    EXPECT_EQ (page.getParentDirectory(), folder);
    // The mode was noted by the script as it started, so the page was already closed to others
    // when the browser got its name.
    EXPECT_EQ (browser.getSiblingFile ("browser.mode").loadFileAsString().trim(), "600");
    const auto copy = browser.getSiblingFile ("browser.copy").loadFileAsString();
    // The tail "<x>&y='1' with its opening quote becomes &quot;&lt;x&gt;&amp;y=&#39;1&#39;, which
    // a browser turns back into the original address.
    const juce::String escaped = "https://members.example/setup/" + token + "?next=&quot;&lt;x&gt;&amp;y=&#39;1&#39;";
    // A refresh after 0 seconds makes the browser go on to the address by itself.
    EXPECT_TRUE (copy.contains ("http-equiv=\"refresh\" content=\"0;url=" + escaped + "\"")) << copy;

    // Young pages stay for the browser; the next start removes every one.
    Platform::removeForwardingPages (folder, juce::RelativeTime::minutes (5));
    EXPECT_TRUE (page.existsAsFile());
    // Another file in the same folder shows that the removal picks out forwarding pages and does
    // not empty the folder.
    const auto unrelated = folder.getChildFile ("linkora.log");
    ASSERT_TRUE (unrelated.replaceWithText ("kept"));
    Platform::removeForwardingPages (folder);
    EXPECT_FALSE (page.exists());
    EXPECT_TRUE (unrelated.existsAsFile());
}
} // namespace Linkora::Test
