/*
 * Exercises the way start-up settings reach the program's options: arguments are checked, joined
 * into one line, split into tokens and applied, and linkora.ini is read from the program's folder
 * and then from the data folder. Options is a singleton that remembers the source of each value,
 * so a settings file cannot override what the command line set. The fixture keeps the log
 * unencrypted because many tests look for the exact message in it. The DataFolder tests at the end
 * change environment variables and check which data folder results, calling
 * resetAppDataDirectory() so that the change is noticed.
 */
#include "LogTestSupport.h"
#include "OddFiles.h"
#include "core/DataFolder.h"
#include "core/StartupSettings.h"
#include "ReadableTestName.h"

#include <string>
#include <vector>

namespace Linkora::Test
{
class StartupSettingsTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        // Encryption is turned off before the log is opened, since the tests search the file as
        // plain text.
        setLogEncryptionDisabled (true);
        open();
        // The option gets the same setting, but with the lowest source used here, Default.
        // applyLogLevels() then brings the logger in line with the options.
        Options::getInstance()->setBoolOption ("disable-log-file-encryption", true, OptionSource::Default);
        Options::getInstance()->applyLogLevels();
        // Stands for the folder of the executable. It lies inside the test's own root, away from
        // the data folder, so each can hold a linkora.ini of its own.
        exeFolder = dataHome.getRoot().getChildFile ("bin");
        exeFolder.createDirectory();
    }

    juce::File exeFolder;
};

TEST_F (StartupSettingsTest, TokensSplitAtWhiteSpaceAndKeepQuotedTextTogether)
{
    // Blanks, tabs and line ends all separate tokens, and runs of them give no empty token. The
    // quotes themselves are dropped, whether they surround the whole token or, as in the next
    // check, only its value.
    EXPECT_EQ (tokenizeCommandLine ("  -d\t--server=local\r\n\"--config-file=/a b/c.xml\"  x "),
               juce::StringArray ({ "-d", "--server=local", "--config-file=/a b/c.xml", "x" }));
    EXPECT_EQ (tokenizeCommandLine ("--config-file=\"/a b.xml\""), juce::StringArray ({ "--config-file=/a b.xml" }));
    EXPECT_TRUE (tokenizeCommandLine ("   ").isEmpty());
}

TEST_F (StartupSettingsTest, CommandLineTokens)
{
    // One line with each kind of token: -Dxyz counts as -D, plain has no dash and is passed over
    // silently, -x and --bogus are unknown, and --kiosk lacks its value.
    applyCommandLine ("-Dxyz --log-level-file=3 plain -x --bogus=1 --kiosk");
    auto* options = Options::getInstance();
    EXPECT_TRUE (options->getBoolOption ("expect-device"));
    EXPECT_EQ (options->getOptionSource ("expect-device"), OptionSource::CommandLine);
    EXPECT_EQ (options->getIntOption ("log-level-file"), 3);

    const juce::String text = logFile.loadFileAsString();
    EXPECT_TRUE (text.contains ("args=<-Dxyz --log-level-file=3 plain -x --bogus=1 --kiosk>"));
    EXPECT_TRUE (text.contains ("Unknown command line option <-x>"));
    EXPECT_FALSE (text.contains ("<plain>"));
    EXPECT_TRUE (text.contains ("Unknown command line option <--bogus=1>\n"));
    EXPECT_TRUE (text.contains ("Invalid value in command line option <--kiosk>\n")) << text;
    // No config file was named, so the log must not speak of one.
    EXPECT_FALSE (text.contains ("config file")) << text;
}

TEST_F (StartupSettingsTest, ArgumentsJoinIntoALineThatSplitsBackIntoThem)
{
    struct Case
    {
        std::vector<std::string> arguments;  // argv[0] first
        const char* line;
    };
    const Case cases[] = {
        { { "linkora" }, "" },
        { { "linkora", "-d", "--server=local" }, "-d --server=local" },
        { { "linkora", "--config-file=/a b.xml", "x" }, "\"--config-file=/a b.xml\" x" },
        // Quoted already: as given.
        { { "linkora", "\"--config-file=/a b.xml\"" }, "\"--config-file=/a b.xml\"" },
    };
    for (const auto& c : cases)
    {
        // argv[0] is left out of the line, and an argument with a blank is put in quotes so that
        // the tokenizer does not split it.
        const auto line = joinCommandLine (c.arguments);
        EXPECT_EQ (line, c.line);
        // One less than the arguments because argv[0] is not in the line. The first case therefore
        // gives no tokens.
        EXPECT_EQ (tokenizeCommandLine (line).size(), (int) c.arguments.size() - 1) << line;
    }
    const auto tokens = tokenizeCommandLine (joinCommandLine ({ "linkora", "--config-file=/a b.xml", "-d" }));
    EXPECT_EQ (tokens, juce::StringArray ({ "--config-file=/a b.xml", "-d" }));
}

TEST_F (StartupSettingsTest, ACommandLinePastItsBoundIsRefusedInOneLine)
{
    // Each argument counts with the blank that parts it from the next.
    const auto argumentsOfBytes = [] (size_t bytes) {
        std::vector<std::string> arguments { "linkora" };
        // Each full argument has 1023 characters and counts as 1024 with its blank; the last one
        // takes the rest less its own blank. For 262144 bytes that gives 255 arguments of x and
        // one of 1023 y, 256 in all.
        for (; bytes > 1024; bytes -= 1024)
            arguments.push_back (std::string (1023, 'x'));
        arguments.push_back (std::string (bytes - 1, 'y'));
        return arguments;
    };
    EXPECT_EQ (commandLineRefusal ({ "linkora", "-d" }), "");
    EXPECT_EQ (commandLineRefusal (argumentsOfBytes (maxCommandLineBytes)), "");
    // One byte more makes the loop run 256 times and leaves 1, so the last argument is empty and
    // counts only its blank. The message then names 257 arguments, without argv[0].
    const auto tooLong = argumentsOfBytes (maxCommandLineBytes + 1);
    EXPECT_EQ (commandLineRefusal (tooLong),
               "linkora: the command line is longer than 262144 bytes (" + juce::String ((int) tooLong.size() - 1)
                   + " arguments): not starting\n");
}

TEST_F (StartupSettingsTest, ArgumentCutInsideASequenceIsReadWithinItsBytes)
{
    // The argument's own bytes and its zero, nothing after them: a read beyond is a fault.
    const std::string cut = "--server=lo\xe2\x82";
    std::vector<char> argument (cut.begin(), cut.end());
    argument.push_back (0);
    const char* argv[] = { "linkora", argument.data(), "-d", nullptr };

    const auto arguments = checkedArguments (3, argv);
    ASSERT_EQ (arguments.size(), 3u);
    EXPECT_EQ (arguments[0], "linkora");
    EXPECT_EQ (arguments[2], "-d");
    // The invalid bytes are taken as single characters: 0xe2 becomes U+00E2, encoded as c3 a2, and
    // 0x82 becomes U+0082, encoded as c2 82.
    const auto server = juce::String::fromUTF8 ("--server=lo\xc3\xa2\xc2\x82");   // each byte one character
    EXPECT_EQ (juce::String::fromUTF8 (arguments[1].c_str()), server);

    // Applies the repaired argument together with the one after it, to show that the cut sequence
    // does not swallow -d.
    applyCommandLine (juce::String::fromUTF8 (arguments[1].c_str()) + " " + arguments[2]);
    // The name part "--server=" is 9 characters long, so substring (9) is the value alone.
    EXPECT_EQ (Options::getInstance()->getStringOption ("server"), server.substring (9));
    EXPECT_TRUE (Options::getInstance()->getBoolOption ("expect-device"));
}

TEST_F (StartupSettingsTest, UnreadableValuesKeepTheOptionAndAreLoggedWithTheirSource)
{
    struct Case
    {
        const char* iniText;      // the data folder's settings file ("" none)
        const char* commandLine;
        const char* option;
        const char* expected;     // the option's value as text afterwards
        const char* logged;
    };
    const Case cases[] = {
        { "", "--log-level-file=abc", "log-level-file", "4",
          "Cannot read value <abc> of option log-level-file from command line; the option keeps <4>\n" },
        { "log-level-file=xyz\n", "", "log-level-file", "4",
          "Cannot read value <xyz> of option log-level-file from .ini file; the option keeps <4>\n" },
        { "log-level-file=2\n", "--log-level-file=abc", "log-level-file", "2",
          "Cannot read value <abc> of option log-level-file from command line; the option keeps <2>\n" },
        { "", "--kiosk=sure", "kiosk", "0", "Cannot read value <sure> of option kiosk from command line; the option keeps <0>\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logged);
        // Gives every case a fresh data folder, log and set of options. The pair runs in this
        // order because the framework has already called SetUp() for the test and will call
        // TearDown() after it, so the calls stay balanced.
        TearDown();
        SetUp();
        // A case without settings text creates no file at all, so only the command line is at
        // work.
        if (*c.iniText != 0)
            juce::File (getAppDataDirectory() + "linkora.ini").replaceWithText (c.iniText);
        // The settings file comes first, as at start-up. In the third case it sets 2, and the
        // unreadable abc on the command line then leaves that 2 in place instead of going back to
        // the default 4.
        loadIniFiles (exeFolder);
        applyCommandLine (c.commandLine);
        EXPECT_EQ (Options::getInstance()->getStringOption (c.option), c.expected);
        // The level the logger really uses must agree with the option, also after a value was
        // refused.
        EXPECT_EQ (getLogFileLevel(), Options::getInstance()->getIntOption ("log-level-file"));
        EXPECT_TRUE (logFile.loadFileAsString().contains (c.logged)) << logFile.loadFileAsString();
    }
}

// One command line token and its effect. The values before and expected have to differ, or the
// check of the value would pass for a token that is ignored.
struct TokenCase
{
    const char* token;
    const char* option;
    const char* before;    // set first from a settings file, so that a token that does nothing shows
    const char* expected;  // the option's value as text afterwards
};

class CommandLineTokenTest : public StartupSettingsTest, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P (CommandLineTokenTest, TokenSetsItsOptionFromTheCommandLine)
{
    const auto& c = GetParam();
    auto* options = Options::getInstance();
    // IniFile ranks below CommandLine, so the token may replace this value, and the source checked
    // at the end shows who set it last.
    options->parseConfigLine (juce::String (c.option) + "=" + c.before, OptionSource::IniFile);
    ASSERT_EQ (options->getStringOption (c.option), c.before);

    applyCommandLine (c.token);
    EXPECT_EQ (options->getStringOption (c.option), c.expected) << c.token;
    EXPECT_EQ (options->getOptionSource (c.option), OptionSource::CommandLine) << c.token;
}

// Covers yes, true, 1 and their opposites in mixed case, the second name --kiosk-mode, text after
// -d that is ignored, and a quoted value with a blank. The generator at the end builds each test's
// name from the token and its index.
INSTANTIATE_TEST_SUITE_P (
    Tokens, CommandLineTokenTest,
    ::testing::Values (TokenCase { "--kiosk=yes", "kiosk", "0", "1" },
                       TokenCase { "--kiosk=TRUE", "kiosk", "0", "1" },
                       TokenCase { "--kiosk=1", "kiosk", "0", "1" },
                       TokenCase { "--kiosk-mode=true", "kiosk", "0", "1" },
                       TokenCase { "--exit-on-detach=false", "exit-on-detach", "1", "0" },
                       TokenCase { "--exit-on-detach=No", "exit-on-detach", "1", "0" },
                       TokenCase { "--exit-on-detach=0", "exit-on-detach", "1", "0" },
                       TokenCase { "--launch-daemon=no", "launch-daemon", "1", "0" },
                       TokenCase { "--expect-device=yes", "expect-device", "0", "1" },
                       TokenCase { "-D", "expect-device", "0", "1" },
                       TokenCase { "-dwhatever", "expect-device", "0", "1" },
                       TokenCase { "--server=local", "server", "beta", "local" },
                       TokenCase { "\"--config-file=my config.xml\"", "config-file", "x.xml", "my config.xml" },
                       TokenCase { "--log-level-file=2", "log-level-file", "4", "2" }),
    [] (const auto& testCase) { return Test::readableTestName (testCase.param.token, testCase.index); });

TEST_F (StartupSettingsTest, LowerCaseDashDAlsoExpectsADevice)
{
    applyCommandLine ("-d");
    EXPECT_TRUE (Options::getInstance()->getBoolOption ("expect-device"));
}

TEST_F (StartupSettingsTest, SettingsFilesAndCommandLineTakeTurnsByPrecedence)
{
    // Sets three options, of which the data folder's file overrides two. The third,
    // log-level-file, keeps the 2 from here and shows that the files are merged, not exchanged.
    exeFolder.getChildFile ("linkora.ini").replaceWithText ("# shipped defaults\nlog-level-file=2\nserver=beta\nkiosk=1\n");
    juce::File (getAppDataDirectory() + "linkora.ini").replaceWithText ("server=staging\n// comment\nkiosk=0\n");

    loadIniFiles (exeFolder);
    auto* options = Options::getInstance();
    EXPECT_EQ (options->getStringOption ("server"), "staging");  // the data folder's file is read last
    EXPECT_FALSE (options->getBoolOption ("kiosk"));
    EXPECT_EQ (options->getIntOption ("log-level-file"), 2);
    EXPECT_EQ (options->getOptionSource ("server"), OptionSource::IniFile);

    applyCommandLine ("--log-level-file=4 --server=local");
    EXPECT_EQ (options->getIntOption ("log-level-file"), 4);
    EXPECT_EQ (options->getStringOption ("server"), "local");

    // Reads the shipped file a second time. Its server=beta loses to the command line, but kiosk
    // was last set by a settings file, so kiosk=1 from the later reading replaces the 0.
    readIniFile (exeFolder.getChildFile ("linkora.ini"));  // a settings file never beats the command line
    EXPECT_EQ (options->getStringOption ("server"), "local");
    EXPECT_TRUE (options->getBoolOption ("kiosk"));
}

TEST_F (StartupSettingsTest, MissingSettingsFilesAreSkippedSilently)
{
    loadIniFiles (exeFolder);
    EXPECT_EQ (Options::getInstance()->getStringOption ("server"), "production");
    // A missing file is normal, so not even its name may appear in the log.
    EXPECT_FALSE (logFile.loadFileAsString().contains ("linkora.ini"));
}

TEST_F (StartupSettingsTest, AnythingButARegularFileInASettingsFilesPlaceIsRefusedAndTheOtherFileStillRead)
{
    const juce::File beside = exeFolder.getChildFile ("linkora.ini");
    const juce::File inDataFolder (getAppDataDirectory() + "linkora.ini");
    struct Place
    {
        juce::File odd, other;
    };
    // Tries each odd file in both places, with a good file in the other one, so that neither place
    // can stop the reading of the other.
    for (const auto& place : { Place { beside, inDataFolder }, Place { inDataFolder, beside } })
        for (const auto& odd : oddFiles())
        {
            SCOPED_TRACE (place.odd.getFullPathName() + ": " + odd.name);
            // The next getInstance() starts from the defaults again. Otherwise kiosk=1 from the
            // round before would hide that the good file was not read.
            Options::deleteInstance();
            placeOddFile (place.odd, odd);
            ASSERT_TRUE (place.other.replaceWithText ("kiosk=1\n"));

            // Reading some kinds of file, such as a pipe without a writer, can block for ever, so
            // the loading is run under a time limit.
            ASSERT_TRUE (finishesInTime ([&] { loadIniFiles (exeFolder); }, place.odd)) << "reading the settings blocked";
            EXPECT_EQ (Options::getInstance()->getStringOption ("server"), "production");
            EXPECT_TRUE (Options::getInstance()->getBoolOption ("kiosk"));
            const std::string logged = ("Settings file " + place.odd.getFullPathName() + " not read: it is " + odd.logged).toStdString();
            // The log grows over all rounds, but the text names both the place and the kind of
            // file, so it must occur exactly once.
            EXPECT_EQ (countLines (messageLines(), logged), 1) << logged;
            EXPECT_TRUE (oddFileIsInPlace (place.odd, odd));

            // The argument false means that symbolic links are not followed: a link is removed and
            // its target stays.
            ASSERT_TRUE (place.odd.deleteRecursively (false));
            ASSERT_TRUE (place.other.deleteFile());
        }
}

TEST (DataFolder, IsCreatedUnderXdgDataHomeWithATrailingSlash)
{
    ScopedDataHome home;
    const juce::String folder = getAppDataDirectory();
    // The slash at the end lets callers append a file name directly, as the tests above do with
    // "linkora.ini".
    EXPECT_EQ (folder, home.getDataFolder().getFullPathName() + "/");
    EXPECT_TRUE (home.getDataFolder().isDirectory());
}

TEST (DataFolder, FallsBackToTheHomeFolderWhenXdgDataHomeIsUnset)
{
    ScopedDataHome home;
    // Copied into a string at once, because the pointer from getenv may not survive the setenv
    // below.
    const juce::String oldHome = std::getenv ("HOME");
    ::unsetenv ("XDG_DATA_HOME");
    ::setenv ("HOME", home.getRoot().getFullPathName().toRawUTF8(), 1);
    // Forgets the folder found earlier, so that the next call looks at the changed environment.
    resetAppDataDirectory();

    // The folder must be asked for while HOME still points into the test's root; HOME is put back
    // before the checks, so a failure cannot leave it changed.
    const juce::String folder = getAppDataDirectory();
    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    EXPECT_EQ (folder, home.getRoot().getFullPathName() + "/.local/share/Vorn/VornNet Linkora/");
    EXPECT_TRUE (juce::File (folder).isDirectory());
}

TEST (DataFolder, IsAPrivateFolderWhenItCannotBeCreated)
{
    ScopedDataHome home;
    // A regular file takes the place of XDG_DATA_HOME. No folder can be created below a file,
    // whatever rights the test runs with.
    const juce::File blocker = home.getRoot().getChildFile ("file");
    blocker.replaceWithText ("not a folder");
    const juce::File temp = home.getRoot().getChildFile ("tmp");
    ASSERT_TRUE (temp.createDirectory());
    // A variable that is not set gives an empty string here, and the loop below uses that to tell
    // unsetting from setting back.
    const juce::String oldTemp = std::getenv ("TMPDIR"), oldRuntime = std::getenv ("XDG_RUNTIME_DIR");
    ::setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_RUNTIME_DIR");
    resetAppDataDirectory();

    const juce::String folder = getAppDataDirectory();
    for (const auto& [name, old] : { std::pair { "TMPDIR", oldTemp }, std::pair { "XDG_RUNTIME_DIR", oldRuntime } })
    {
        if (old.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, old.toRawUTF8(), 1);
    }
    // Drops the fallback folder as well, so that later tests do not go on using a path inside this
    // test's temporary root.
    resetAppDataDirectory();
    // With XDG_RUNTIME_DIR unset and TMPDIR pointing to the test's folder, the fallback has to lie
    // below that folder.
    EXPECT_TRUE (folder.startsWith (temp.getFullPathName() + "/")) << folder;
    EXPECT_TRUE (folder.endsWithChar ('/'));
}
} // namespace Linkora::Test
