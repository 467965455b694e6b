/*
 * Checks the Options instance together with the log it writes: defaults, precedence between
 * sources, name matching, number parsing and the reading of single settings lines. The tests take
 * the instance from the OptionsTest fixture, change it through the typed setters or
 * parseConfigLine(), then read back the values and, where it matters, the logged text.
 * SettingsLineTest runs one body over a table of lines and compares all options before and after.
 * The log checks search plain text, so the fixture turns encryption off first.
 */
#include "LogTestSupport.h"
#include "core/Exception.h"
#include "ReadableTestName.h"

#include <clocale>

namespace Linkora::Test
{
class OptionsTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        // Set before open(), so that the file is readable from its first line on.
        setLogEncryptionDisabled (true);
        open();
        options = Options::getInstance();
        // A fresh instance applies its own log settings; keep the test's log readable.
        options->setBoolOption ("disable-log-file-encryption", true, OptionSource::Default);
        options->applyLogLevels();
    }

    // Reads the file anew on every call, so a check sees what has been logged up to that point.
    juce::String logText() const { return logFile.loadFileAsString(); }

    // Fetched in SetUp() and not owned by the fixture, which never deletes it.
    Options* options = nullptr;
};

TEST_F (OptionsTest, TableHoldsEveryOptionWithItsDefault)
{
    // Adding or removing an option changes this count, so the number has to follow the table.
    EXPECT_EQ (getOptionTable().size(), 64u);
    EXPECT_FALSE (logText().contains ("is not the correct size"));
    EXPECT_FALSE (logText().contains ("missing key"));

    EXPECT_EQ (options->getIntOption ("log-level-file"), 4);
    EXPECT_EQ (options->getIntOption ("log-level-console"), 0);
    EXPECT_EQ (options->getIntOption ("windows-locale"), -1);
    EXPECT_EQ (options->getIntOption ("waittime-expected-device"), 4000);
    EXPECT_EQ (options->getStringOption ("server"), "production");
    EXPECT_EQ (options->getStringOption ("config-file-server-path"), "vornnet/vornlinkora/config/config.xml");
    EXPECT_DOUBLE_EQ (options->getDoubleOption ("min-calibrated-distance-km"), 0.58);
    EXPECT_TRUE (options->getBoolOption ("exit-on-detach"));
    EXPECT_TRUE (options->getBoolOption ("launch-daemon"));
    EXPECT_FALSE (options->getBoolOption ("kiosk"));
    EXPECT_TRUE (options->getStringOption ("sgee-url").startsWith ("https://"));
    EXPECT_TRUE (options->getStringOption ("sgee-url").endsWith ("/lbs/services/ephemeris/download/1/5d0e8a3c-71f2-4b69-a4d8-2c97e1b05f36/"));
    // This includes the encryption option written in SetUp(): it was set with source Default, so
    // its source still reads as Default here.
    for (const auto& row : getOptionTable())
        EXPECT_EQ (options->getOptionSource (row.name), OptionSource::Default) << row.name;
}

TEST_F (OptionsTest, ASourceReplacesOnlyValuesOfEqualOrLowerPrecedence)
{
    struct Step
    {
        OptionSource source;
        int value;
        // Return value expected from setIntOption(): false when the option keeps its old value.
        bool stored;
        int expected;
    };
    // The steps build on each other, so their order matters. Ini value 10 replaces the default,
    // config file value 20 ranks lower and is refused, and ini value 30 replaces 10 as an equal.
    // Once the command line has stored 40, ini value 50 and default 60 are refused; only another
    // command-line value, 70, gets through.
    const Step steps[] = {
        { OptionSource::IniFile, 10, true, 10 },
        { OptionSource::ConfigFile, 20, false, 10 },
        { OptionSource::IniFile, 30, true, 30 },
        { OptionSource::CommandLine, 40, true, 40 },
        { OptionSource::IniFile, 50, false, 40 },
        { OptionSource::Default, 60, false, 40 },
        { OptionSource::CommandLine, 70, true, 70 },
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ (options->setIntOption ("connect-timeout", step.value, step.source), step.stored) << step.value;
        EXPECT_EQ (options->getIntOption ("connect-timeout"), step.expected);
    }
    // The source is that of the last accepted value. A refused one, such as 60, must not be logged
    // as if it had been set.
    EXPECT_EQ (options->getOptionSource ("connect-timeout"), OptionSource::CommandLine);
    EXPECT_TRUE (logText().contains ("Option connect-timeout set to int value 70 by command line"));
    EXPECT_FALSE (logText().contains ("int value 60"));
}

TEST_F (OptionsTest, NamesMatchInAnyLetterCase)
{
    // Three spellings reach one entry. The default is true, so reading false proves that the write
    // in capitals arrived.
    EXPECT_TRUE (options->setBoolOption ("EXIT-ON-DETACH", false, OptionSource::IniFile));
    EXPECT_FALSE (options->getBoolOption ("exit-on-detach"));
    EXPECT_EQ (options->getOptionSource ("Exit-On-Detach"), OptionSource::IniFile);
}

TEST_F (OptionsTest, UnknownNamesThrowExceptForStrings)
{
    // Reading an unknown name as text gives an empty string, while numeric reads throw. Writing
    // throws even for text, as the last step shows.
    EXPECT_EQ (options->getStringOption ("no-such-option"), "");
    EXPECT_THROW (options->getIntOption ("no-such-option"), Exception);
    EXPECT_THROW (options->getDoubleOption ("no-such-option"), Exception);
    // Caught by hand because the message is compared too, down to its line break. FAIL() is
    // reached only if nothing is thrown.
    try
    {
        options->setStringOption ("no-such-option", "x", OptionSource::CommandLine);
        FAIL();
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ (e.what(), "Attempted to set non-existant option no-such-option.\n");
    }
}

TEST_F (OptionsTest, DoublesIgnoreTheUsersDecimalSeparator)
{
    // Copied into a string, since a later setlocale() call may overwrite what the returned pointer
    // refers to.
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);
    // The second locale is tried only if the first is missing. When both fail the locale is
    // unchanged, so skipping here needs no restore.
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Parsed and read while the comma is the decimal separator: a conversion that followed the
    // locale would stop at the '.' and give 0.
    options->parseConfigLine ("calibration-range-percent=0.58", OptionSource::IniFile);
    const double value = options->getDoubleOption ("calibration-range-percent");
    // The locale holds for the whole process, so it is put back to keep later tests unaffected.
    std::setlocale (LC_NUMERIC, previous.c_str());
    EXPECT_DOUBLE_EQ (value, 0.58);
}

//==============================================================================
struct LineCase
{
    const char* line;
    const char* option;    // option expected to change, or nullptr
    const char* expected;  // its value as text
    const char* logged;    // text expected in the log, or nullptr
};

class SettingsLineTest : public OptionsTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P (SettingsLineTest, LineSetsTheRightOptionOrIsReported)
{
    const auto& c = GetParam();
    // getStringOption() serves options of every type, so one text comparison covers flags,
    // integers and doubles alike.
    juce::StringPairArray before;
    for (const auto& row : getOptionTable())
        before.set (row.name, options->getStringOption (row.name));

    options->parseConfigLine (c.line, OptionSource::IniFile);

    for (const auto& row : getOptionTable())
    {
        const juce::String now = options->getStringOption (row.name);
        // Comment lines and rejected lines name no option; every row must then be unchanged.
        if (c.option != nullptr && juce::String (row.name) == c.option)
            EXPECT_EQ (now, c.expected) << c.line;
        else
            EXPECT_EQ (now, before[row.name]) << c.line << " changed " << row.name;
    }
    if (c.logged != nullptr)
    {
        EXPECT_TRUE (logText().contains (c.logged)) << logText();
    }
}

// "kiosk-mode=1" reaches kiosk, yet "config-file-server-path" must not land in config-file, which
// begins alike. Only the first '=' splits a line, so "server=my=test" stores "my=test". Integers
// may have blanks before and other characters after them: "  -12abc" gives -12, but "-" has no
// digit and is reported. 0x0407 is read as hexadecimal, 4 * 256 + 7 = 1031, while the leading zero
// of 0419 does not mean octal.
INSTANTIATE_TEST_SUITE_P (
    Lines, SettingsLineTest,
    ::testing::Values (
        LineCase { "config-file-server-path=abc", "config-file-server-path", "abc", nullptr },
        LineCase { "config-file=abc", "config-file", "abc", nullptr },
        LineCase { "  # kiosk=1", nullptr, nullptr, nullptr },
        LineCase { "// kiosk=1", nullptr, nullptr, nullptr },
        LineCase { "; kiosk=1", nullptr, nullptr, nullptr },
        LineCase { "   ", nullptr, nullptr, nullptr },
        LineCase { "/kiosk", nullptr, nullptr, "Invalid value in config file </kiosk>" },
        LineCase { "kiosk", nullptr, nullptr, "Invalid value in config file <kiosk>" },
        LineCase { "kiosk=   ", nullptr, nullptr, "Invalid value in config file <kiosk=>" },
        LineCase { "server=my=test", "server", "my=test", nullptr },
        LineCase { "Kiosk=1", "kiosk", "1", nullptr },
        LineCase { "kiosk = 1", "kiosk", "1", nullptr },
        LineCase { "kiosk-mode=1", "kiosk", "1", nullptr },
        LineCase { "bogus=1", nullptr, nullptr, "unknown line in config file <bogus=1>" },
        LineCase { "exit-on-detach=true", "exit-on-detach", "1", nullptr },
        LineCase { "exit-on-detach=false", "exit-on-detach", "0", nullptr },
        LineCase { "exit-on-detach=no", "exit-on-detach", "0", nullptr },
        LineCase { "kiosk=YES", "kiosk", "1", nullptr },
        LineCase { "kiosk=1", "kiosk", "1", nullptr },
        LineCase { "exit-on-detach=0", "exit-on-detach", "0", nullptr },
        LineCase { "connect-timeout=  -12abc", "connect-timeout", "-12", nullptr },
        LineCase { "connect-timeout=abc", nullptr, nullptr,
                   "Cannot read value <abc> of option connect-timeout from .ini file; the option keeps <60>\n" },
        LineCase { "log-level-file=abc", nullptr, nullptr,
                   "Cannot read value <abc> of option log-level-file from .ini file; the option keeps <4>\n" },
        LineCase { "connect-timeout=-", nullptr, nullptr, "Cannot read value <-> of option connect-timeout" },
        LineCase { "kiosk=maybe", nullptr, nullptr, "Cannot read value <maybe> of option kiosk from .ini file; the option keeps <0>\n" },
        LineCase { "exit-on-detach=off", nullptr, nullptr, "Cannot read value <off> of option exit-on-detach" },
        LineCase { "calibration-range-percent=abc", nullptr, nullptr,
                   "Cannot read value <abc> of option calibration-range-percent from .ini file; the option keeps <40.0>\n" },
        LineCase { "calibration-range-percent=.5", "calibration-range-percent", "0.5", nullptr },
        LineCase { "calibration-range-percent=-2", "calibration-range-percent", "-2", nullptr },
        LineCase { "log-level-file=0", "log-level-file", "0", nullptr },
        LineCase { "windows-locale=0x0407", "windows-locale", "1031", nullptr },
        LineCase { "windows-locale=0419", "windows-locale", "419", nullptr },
        LineCase { "max-walk-run-ratio-percent=12.5", "max-walk-run-ratio-percent", "12.5", nullptr }),
    [] (const auto& testCase) { return Test::readableTestName (testCase.param.line, testCase.index); });

TEST_F (OptionsTest, LogSettingsFollowTheOptions)
{
    // No applyLogLevels() call follows: parsing the line must by itself lower the file level from
    // 4 to 3, after which a level 4 message is dropped.
    options->parseConfigLine ("log-level-file=3", OptionSource::IniFile);
    EXPECT_EQ (getLogFileLevel(), 3);
    log (4, "X", 1, "hidden debug line\n");
    EXPECT_FALSE (logText().contains ("hidden debug line"));
}
} // namespace Linkora::Test
