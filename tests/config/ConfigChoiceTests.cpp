// Which document the configuration uses, how it picks its records and applies properties.

#include "ConfigTestSupport.h"
#include "OddFiles.h"
#include "core/LinkoraError.h"
#include "core/ResourceRegistry.h"

namespace Linkora::Test
{
namespace
{
// The name comes back as the displayed version, which lets a test tell from
// getDisplayedAppVersion() which document was chosen.
juce::String namedDocument (int revision, const juce::String& name)
{
    return makeDocument (revision, makeDefaultRecord (name));
}
} // namespace

// Checks the real embedded document rather than a made-up one, so an edit to it that breaks
// start-up, updates or device records fails here.
TEST (ConfigDocument, EmbeddedDocumentIsUsableAndBelowTheServedRevision)
{
    ASSERT_TRUE (hasResource ("config_xml_obtxt"));
    auto root = juce::parseXML (getUnscrambledText ("config_xml_obtxt"));
    ASSERT_NE (root, nullptr);
    EXPECT_GT (ConfigFile::getRevision (root.get()), 0);
    // A built-in revision above the served one would make the program pass over the downloaded
    // document, as the "older config.dat" case further down shows.
    EXPECT_LT (ConfigFile::getRevision (root.get()), 9000);  // the member service serves 9000
    EXPECT_NE (ConfigFile::findApplicationRecord (root.get(), "6.6.21.118"), nullptr);
    EXPECT_NE (ConfigFile::findApplicationRecord (root.get(), "*"), nullptr);

    // Older versions are offered this one, with an installer for this platform among others.
    const auto* thisVersion = ConfigFile::findApplicationRecord (root.get(), "6.6.21.118");
    for (const char* older : { "6.6.20.7", "6.5.3.1" })
    {
        SCOPED_TRACE (older);
        const auto* record = ConfigFile::findApplicationRecord (root.get(), older);
        ASSERT_NE (record, nullptr);
        // Were it the same record, the older version would be treated as this one and the update
        // entry checked next would belong to the wrong record.
        ASSERT_NE (record, thisVersion);
        const auto* update = record->getChildByName ("updateToVersion");
        ASSERT_NE (update, nullptr);
        // The update's target is looked up again as a version, so a typing error in it, which
        // would lead to no record or to another one, is caught.
        EXPECT_EQ (ConfigFile::findApplicationRecord (root.get(), update->getStringAttribute ("targetVersion")), thisVersion);
    }
    const auto* installers = thisVersion->getChildByName ("installers");
    ASSERT_NE (installers, nullptr);
    // Only installers with an https address are collected, so a platform listed with another kind
    // of URL does not count as served.
    juce::StringArray platforms;
    for (auto* installer : installers->getChildWithTagNameIterator ("installerUrl"))
        if (installer->getStringAttribute ("url").startsWith ("https://"))
            platforms.addIfNotAlreadyThere (installer->getStringAttribute ("platform"));
    EXPECT_TRUE (platforms.contains (ConfigFile::hostPlatformName));

    // Both documents have the same shape: each served device record is also built in.
    auto served = juce::parseXML (juce::File (LINKORA_SOURCE_DIR "/tools/memberservice/config.xml"));
    ASSERT_NE (served, nullptr);
    // Compares in one direction: the built-in document may hold more devices than the served one,
    // but not fewer.
    for (auto* device : served->getChildByName ("devices")->getChildIterator())
        EXPECT_NE (root->getChildByName ("devices")->getChildByAttribute ("id", device->getStringAttribute ("id")), nullptr)
            << device->getStringAttribute ("id");
}

// Adds nothing to ConfigTest; it gives the tests on choosing a document a suite name of their own.
class ConfigChoiceTest : public ConfigTest
{
};

// Each row writes at most one file, sets the option if it has one, and then asks for the
// configuration, whose choice shows in the displayed version, the flags and the log.
TEST_F (ConfigChoiceTest, ChoosesByRevisionAndOption)
{
    struct Case
    {
        const char* what;
        const char* optionFile;   // value of "config-file" ("" none)
        const char* fileName;     // file written into the data folder (null: none)
        const char* fileText;     // "rev:N" for a good document of revision N, else the raw text
        const char* expected;     // "builtin" or "file"
        // What wasDownloadSuccessful() should answer. In the table it is true just for the rows
        // where the document named by the option is used, not for a config.dat that is chosen.
        bool downloadSuccess;
        // A piece that must occur in the log. Where it ends in a line break, that tells "Using
        // built-in configuration" from the longer message that begins with the same words.
        const char* logged;
        bool outsideDataFolder = false;  // the file is written beside the data folder and named by its absolute path
    };
    // The built-in document has revision 120 in each row. A config.dat of 100 loses, one of 120
    // wins the tie and one of 9000 wins. A document named by the option is used whatever its
    // revision, here 5; if it is missing, the built-in serves. A config.dat that is broken or
    // holds no record for this version also gives way to the built-in.
    const Case cases[] = {
        { "no file", "", nullptr, nullptr, "builtin", false, "Using built-in configuration since file-based configuration" },
        { "older config.dat", "", "config.dat", "rev:100", "builtin", false, "Using built-in configuration\n" },
        { "same revision", "", "config.dat", "rev:120", "file", false, "Using downloaded config file" },
        { "newer config.dat", "", "config.dat", "rev:9000", "file", false, "Configuration file revision=9000, built-in revision=120" },
        { "broken config.dat", "", "config.dat", "<linkoraConfig revision=\"9000\"", "builtin", false, "Using built-in configuration\n" },
        { "config.dat the parser never gets through", "", "config.dat", "<linkoraConfig revision=\"9000\"><?pi?>x</linkoraConfig>",
          "builtin", false, "Using built-in configuration\n" },
        { "config.dat of another version", "", "config.dat",
          "<c revision=\"9000\"><applications><application id=\"net.vornnet.linkora\"><appVersion internalVersion=\"7.*\"/>"
          "</application></applications></c>",
          "builtin", false, "Failed to generate configuration from file" },
        { "named by the option, older", "mine.xml", "mine.xml", "rev:5", "file", true, "Using config file specified in linnnkora.ini" },
        { "named file missing", "mine.xml", nullptr, nullptr, "builtin", false, "Cannot find config file" },
        { "named by an absolute path", "mine.xml", "mine.xml", "rev:5", "file", true, "Using config file specified in linnnkora.ini", true },
        { "absolute path of a missing file", "gone.xml", nullptr, nullptr, "builtin", false, "/elsewhere/gone.xml'", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // GoogleTest prepares the fixture once for the whole test, so each row closes it and opens
        // it anew; otherwise files, options and the configuration of the row before would decide
        // this one. The last SetUp() is matched by GoogleTest's own TearDown().
        TearDown();
        SetUp();
        setBuiltIn (namedDocument (120, "builtin"));
        // Lies beside the data folder, so a document there can be found only through its absolute
        // path.
        const juce::File elsewhere = dataHome.getRoot().getChildFile ("elsewhere");
        if (c.fileName != nullptr)
        {
            const juce::String text (c.fileText);
            // "rev:9000" gives 9000 from the fifth character on and makes a good document named
            // "file"; other text is written as it stands, broken or not.
            const juce::String document = text.startsWith ("rev:") ? namedDocument (text.substring (4).getIntValue(), "file") : text;
            // create() also makes the missing parent folder, which replaceWithText() then writes
            // into.
            if (c.outsideDataFolder)
                ASSERT_TRUE (elsewhere.getChildFile (c.fileName).create() && elsewhere.getChildFile (c.fileName).replaceWithText (document));
            else
                writeDataFile (c.fileName, document);
        }
        // Has to be set before getInstance(), as the document is chosen when the configuration is
        // created.
        if (*c.optionFile != 0)
            Options::getInstance()->setStringOption (
                "config-file", c.outsideDataFolder ? elsewhere.getChildFile (c.optionFile).getFullPathName() : juce::String (c.optionFile),
                OptionSource::IniFile);

        auto* config = ConfigFile::getInstance();
        EXPECT_EQ (config->getDisplayedAppVersion(), c.expected);
        // Asked besides the name, so the flag cannot disagree with the document that is really in
        // use.
        EXPECT_EQ (config->isUsingBuiltIn(), juce::String (c.expected) == "builtin");
        EXPECT_EQ (config->wasDownloadSuccessful(), c.downloadSuccess);
        EXPECT_TRUE (logText().contains (c.logged)) << logText();
    }
}

TEST_F (ConfigChoiceTest, AnythingButARegularFileInTheDocumentsPlaceIsRefusedAndTheBuiltInServes)
{
    // The empty name stands for the usual config.dat, the other for a document named by the
    // option: both ways of finding the file must refuse alike.
    for (const char* optionFile : { "", "mine.xml" })
        for (const auto& odd : oddFiles())
        {
            SCOPED_TRACE (juce::String (optionFile) + " " + odd.name);
            TearDown();
            SetUp();
            setBuiltIn (namedDocument (120, "builtin"));
            const juce::File place = dataHome.getDataFolder().getChildFile (*optionFile != 0 ? optionFile : "config.dat");
            placeOddFile (place, odd);
            if (*optionFile != 0)
                Options::getInstance()->setStringOption ("config-file", optionFile, OptionSource::IniFile);

            ConfigFile* config = nullptr;
            // Opening some things that are no regular file can wait forever, as a named pipe
            // without a writer does, so the load runs under a time limit. The ASSERT also keeps
            // the lines below from using a config that was never set.
            ASSERT_TRUE (finishesInTime ([&] { config = ConfigFile::getInstance(); }, place)) << "reading the document blocked";
            EXPECT_TRUE (config->isUsingBuiltIn());
            EXPECT_EQ (config->getDisplayedAppVersion(), "builtin");
            const juce::String logged = "Config file '" + place.getFullPathName() + "' not read: it is " + odd.logged;
            EXPECT_TRUE (logText().contains (logged)) << logText();
            // Refusing must leave the thing where it was, neither deleted nor replaced by a fresh
            // file.
            EXPECT_TRUE (oddFileIsInPlace (place, odd));
            // Removed before the next round, without following symbolic links, so that a link goes
            // and its target stays.
            ASSERT_TRUE (place.deleteRecursively (false));
        }
}

// Plants two leftovers with different name patterns and one file that only resembles them; loading
// the configuration must remove the first two and nothing else looked at here.
TEST_F (ConfigChoiceTest, StartUpRemovesTemporariesAKilledDownloadLeftBesideTheDocument)
{
    const juce::File stored = writeDataFile ("config.dat", namedDocument (9000, "file"));
    const juce::File ownLeftover = writeDataFile (".config.dat.tmp-00112233445566ff", "<half");
    const juce::File earlierLeftover = writeDataFile ("config_temp5e1f00aa.dat", "<half");
    // Shares the beginning "config_temp" with the leftover above, so a clean-up that went by that
    // prefix alone would delete it and fail the test.
    const juce::File stranger = writeDataFile ("config_template.dat", "mine");

    auto* config = ConfigFile::getInstance();
    EXPECT_EQ (config->getDisplayedAppVersion(), "file");
    EXPECT_FALSE (ownLeftover.exists());
    EXPECT_FALSE (earlierLeftover.exists());
    EXPECT_TRUE (stranger.existsAsFile());
    // The stored document sits beside the leftovers and is the one in use, so the clean-up must
    // not take it along.
    EXPECT_TRUE (stored.existsAsFile());
}

TEST_F (ConfigChoiceTest, BuiltInDocumentOffersThisVersionNoUpdate)
{
    auto* config = ConfigFile::getInstance();
    // Makes sure the two answers below come from the built-in document; a file chosen in its place
    // would make them meaningless.
    ASSERT_TRUE (config->isUsingBuiltIn());
    EXPECT_EQ (config->getSoftwareUpdateInfo (nullptr), 0);
    EXPECT_EQ (config->getSoftwareUpdateUrl (nullptr), "");
}

// Shows where falling back ends. A broken config.dat gives way to the built-in document, but a
// broken document named by the option raises an error, and so does a broken built-in one, as
// nothing is left to serve.
TEST_F (ConfigChoiceTest, UnusableDocumentsStopStartUp)
{
    struct Case
    {
        const char* what;
        const char* builtIn;  // null: a good one
        const char* named;    // document named by the option (null: none)
        // The error codes are the same for all rows, so this text is what tells the causes apart.
        const char* logged;
    };
    const Case cases[] = {
        { "built-in does not parse", "not a document", nullptr, "Built-in configuration data are corrupt or missing" },
        { "built-in without records", "<c revision=\"1\"><applications/></c>", nullptr,
          "Failed to generate configuration from built-in data" },
        { "named file does not parse", nullptr, "<c", "Failed to generate configuration from file" },
        // JUCE's parser never returns from an instruction followed by text: refused before it.
        { "named file the parser never gets through", nullptr,
          "<c revision=\"1\"><applications><?pi?>text<application id=\"net.vornnet.linkora\">"
          "<appVersion internalVersion=\"*\"/></application></applications></c>",
          "Failed to generate configuration from file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        // Rows about the named file get a good built-in document, which proves that the error
        // comes from the named one and that the built-in does not step in for it.
        setBuiltIn (c.builtIn == nullptr ? namedDocument (1, "builtin") : juce::String (c.builtIn));
        if (c.named != nullptr)
        {
            writeDataFile ("named.xml", c.named);
            Options::getInstance()->setStringOption ("config-file", "named.xml", OptionSource::IniFile);
        }
        try
        {
            ConfigFile::getInstance();
            // Reached only when getInstance() returns normally, which would mean the unusable
            // document was accepted.
            ADD_FAILURE() << "no error raised";
        }
        catch (const LinkoraError& e)
        {
            EXPECT_EQ (e.code, 93);
            EXPECT_EQ (e.subCode, -1);
        }
        // A failed load must leave no half-built instance behind that a later getInstance() would
        // hand out.
        EXPECT_FALSE (ConfigFile::exists());
        EXPECT_TRUE (logText().contains (c.logged)) << logText();
    }
}

// Feeds small sets of records to the lookup; the name of the record taken shows which rule
// decided.
TEST (ConfigRecords, VersionAndPlatformMatching)
{
    struct Case
    {
        const char* records;  // appVersion elements; each has displayedVersion = its name
        const char* wanted;
        const char* expected; // name of the record taken, "" none
    };
    const Case cases[] = {
        { "<appVersion internalVersion='6.6' displayedVersion='a'/>", "6.6.21.118", "a" },
        { "<appVersion internalVersion='6.7' displayedVersion='a'/><appVersion internalVersion='6.*' displayedVersion='b'/>", "6.6.21.118", "b" },
        { "<appVersion internalVersion='6.6.21.118.1' displayedVersion='a'/>", "6.6.21.118", "" },
        { "<appVersion internalVersion=' 6 . 6 ' displayedVersion='a'/>", "6.6.21.118", "a" },
        { "<appVersion displayedVersion='a'/>", "6.6.21.118", "a" },
        { "<appVersion internalVersion='6.6.21.118' displayedVersion='a'/><appVersion internalVersion='*' displayedVersion='b'/>", "*", "b" },
        { "<appVersion internalVersion='' displayedVersion='a'/>", "*", "a" },
        { "<appVersion platform='windows' internalVersion='*' displayedVersion='a'/><appVersion platform='linux' internalVersion='*' displayedVersion='b'/>", "1.0", "b" },
        { "<appVersion platform='Default' internalVersion='*' displayedVersion='a'/><appVersion platform='default' internalVersion='*' displayedVersion='b'/>", "1.0", "b" },
        { "<appVersion internalVersion='6.6.21.118' displayedVersion='a'/>", "6.6.21.119", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.records);
        auto root = juce::parseXML (makeDocument (1, c.records));
        ASSERT_NE (root, nullptr);
        const auto* record = ConfigFile::findApplicationRecord (root.get(), c.wanted);
        // No record is turned into an empty text. As the records in the table all have a displayed
        // version, an empty result can only mean that none was taken.
        EXPECT_EQ (record != nullptr ? record->getStringAttribute ("displayedVersion") : juce::String(), c.expected) << c.wanted;
    }

    // Another application's records are not this program's.
    auto other = juce::parseXML ("<c><applications><application id='net.other'><appVersion/></application></applications></c>");
    // This record has neither version nor platform and would match anything, so only the
    // application's id can keep it out.
    EXPECT_EQ (ConfigFile::findApplicationRecord (other.get(), "*"), nullptr);
}

TEST (ConfigRecords, RevisionText)
{
    // Leading digits count and the rest is dropped, so '12abc' is 12. Text without digits at its
    // start, an empty attribute and a missing one give 0, which ranks below a built-in document
    // with a positive revision.
    const std::pair<const char*, int> cases[] = {
        { "<c revision='120'/>", 120 }, { "<c revision=' 7 '/>", 7 }, { "<c revision='12abc'/>", 12 },
        { "<c revision='abc'/>", 0 },   { "<c/>", 0 },                 { "<c revision=''/>", 0 },
    };
    for (const auto& [text, revision] : cases)
    {
        auto root = juce::parseXML (text);
        EXPECT_EQ (ConfigFile::getRevision (root.get()), revision) << text;
    }
    // A document that did not parse comes as a null pointer and must count as revision 0 too.
    EXPECT_EQ (ConfigFile::getRevision (nullptr), 0);
}

class ConfigPropertiesTest : public ConfigTest
{
};

TEST_F (ConfigPropertiesTest, PropertiesSetOptionsByType)
{
    // Mixes values that must be taken with ones that must be turned away, so the test also shows
    // that a bad property does not stop those after it: 'kiosk' comes last and is still set.
    const juce::String properties =
        "<properties>"
        "<property key='connect-timeout'>45 seconds</property>"
        "<property key='calibration-range-percent'>12.5</property>"
        "<property key='server'>elsewhere</property>"
        "<property key='no-such-option'>1</property>"
        "<property key=''>1</property>"
        "<property key='low-speed-limit'></property>"
        "<property key='kiosk'>1</property>"
        "</properties>";
    load (makeDocument (1, makeDefaultRecord ("d", properties)));
    auto* options = Options::getInstance();
    // The number at the start is read and the word after it ignored.
    EXPECT_EQ (options->getIntOption ("connect-timeout"), 45);
    EXPECT_EQ (options->getOptionSource ("connect-timeout"), OptionSource::ConfigFile);
    EXPECT_DOUBLE_EQ (options->getDoubleOption ("calibration-range-percent"), 12.5);
    EXPECT_TRUE (options->getBoolOption ("kiosk"));
    EXPECT_EQ (options->getStringOption ("server"), "production");  // string options are never set
    // The empty element leaves the option at 100 and does not set it to 0.
    EXPECT_EQ (options->getIntOption ("low-speed-limit"), 100);
    const auto log = logText();
    // These three lines answer, in turn, for 'no-such-option', the property with an empty key and
    // the empty 'low-speed-limit'.
    EXPECT_TRUE (log.contains ("Bad Option attempted by CM: Invalid Key"));
    EXPECT_TRUE (log.contains ("Bad Option attempted by CM: Empty Key"));
    EXPECT_TRUE (log.contains ("Bad Option attempted by CM: Empty value"));
}

// Sets both options with the same word. As their defaults differ, a word that is read makes them
// equal, and one that is not leaves them different.
TEST_F (ConfigPropertiesTest, BooleanWords)
{
    // A word that is no bool ("maybe") changes nothing: each option keeps its default
    // (erase-workouts 1, kiosk 0).
    struct Case
    {
        const char* text;
        bool eraseWorkouts, kiosk;
    };
    const Case cases[] = {
        { "true", true, true },   { "yes", true, true },  { "1", true, true },   { "2", true, true },
        { "false", false, false }, { "No", false, false }, { "0", false, false }, { "maybe", true, false },
    };
    for (const auto& c : cases)
    {
        // Brings the defaults back before each word. Without it the "maybe" row would find both
        // options false from the "0" row before it, and not true and false.
        Options::deleteInstance();
        load (makeDocument (1, makeDefaultRecord ("d", juce::String ("<properties><property key='erase-workouts'>") + c.text
                                                               + "</property><property key='kiosk'>" + c.text
                                                               + "</property></properties>")));
        EXPECT_EQ (Options::getInstance()->getBoolOption ("erase-workouts"), c.eraseWorkouts) << c.text;
        EXPECT_EQ (Options::getInstance()->getBoolOption ("kiosk"), c.kiosk) << c.text;
    }
}

TEST_F (ConfigPropertiesTest, AValueThatCannotBeReadKeepsThePreviousOneAndIsLogged)
{
    struct Case
    {
        const char* key;
        const char* previous;  // set by an earlier document
        const char* unreadable;
    };
    // Covers whole numbers, booleans and decimals. "-." consists of characters that may occur in a
    // number but holds no digit, so it must not be read as 0. Each key occurs once, so the rows
    // need no fresh options between them.
    const Case cases[] = {
        { "connect-timeout", "45", "soon" },
        { "log-level-file", "3", "verbose" },
        { "kiosk", "1", "maybe" },
        { "exit-on-detach", "0", "sometimes" },
        { "calibration-range-percent", "12.5", "a lot" },
        { "min-calibrated-distance-km", "0.7", "-." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto* options = Options::getInstance();
        // Set with the source ConfigFile, as a document read earlier would have done, so the new
        // document is not kept out by a source of higher rank.
        ASSERT_TRUE (options->setOptionFromText (c.key, c.previous, OptionSource::ConfigFile));
        // Read back and not taken from the table, because the option may give its value in another
        // spelling than the one it was set with.
        const juce::String kept = options->getStringOption (c.key);

        load (makeDocument (1, makeDefaultRecord ("d", juce::String ("<properties><property key='") + c.key + "'>"
                                                               + c.unreadable + "</property></properties>")));
        EXPECT_EQ (options->getStringOption (c.key), kept);
        // A refused value must leave the source alone as well as the value.
        EXPECT_EQ (options->getOptionSource (c.key), OptionSource::ConfigFile);
        EXPECT_TRUE (logText().contains (juce::String ("Cannot read value <") + c.unreadable + "> of option " + c.key
                                         + " from config file; the option keeps <" + kept + ">\n"))
            << logText();
    }
}

// Gives the document two fitting records, one for the exact version and the default one, along
// with an option already set by the settings file.
TEST_F (ConfigPropertiesTest, SettingsFileWinsAndDefaultRecordStandsAtStartUp)
{
    Options::getInstance()->setIntOption ("low-speed-timeout", 7, OptionSource::IniFile);
    load (makeDocument (1,
                        "<appVersion internalVersion='6.6.21.118'><properties>"
                        "<property key='connect-timeout'>11</property><property key='low-speed-timeout'>11</property>"
                        "</properties></appVersion>"
                        + makeDefaultRecord ("d", "<properties><property key='connect-timeout'>22</property></properties>")));
    // The exact record says 11 and stands first, yet the default record's 22 is what holds after
    // loading.
    EXPECT_EQ (Options::getInstance()->getIntOption ("connect-timeout"), 22);
    // The value with the source IniFile stays at 7 although the document names 11 for it.
    EXPECT_EQ (Options::getInstance()->getIntOption ("low-speed-timeout"), 7);
}
} // namespace Linkora::Test
