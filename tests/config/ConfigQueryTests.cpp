// The configuration queries on small documents written by the tests.

#include "ConfigTestSupport.h"

namespace Linkora::Test
{
namespace
{
// Default id for both device() and supported(), so a document built from the two describes one and
// the same device unless a test passes another id.
constexpr const char* kind = "com.vorn.torvane.torvane";
// Written in lower case because the tests compare it as text with what toHex() returns. binary()
// uses it by default, so a test that needs to tell one digest from another takes sha1B.
const juce::String sha1A = "00112233445566778899aabbccddeeff00112233";
const juce::String sha1B = "ffeeddccbbaa99887766554433221100ffeeddcc";

juce::String binary (const juce::String& version, const juce::String& target = {}, const juce::String& type = "optional",
                     const juce::String& sha1 = sha1A)
{
    return "<binary internalVersion='" + version + "' displayedVersion='d" + version + "'><url sha1='" + sha1 + "'>http://fw/"
           + version + ".bin</url>" + (target.isNotEmpty() ? "<updateToVersion targetVersion='" + target + "' type='" + type + "'/>" : "")
           + "</binary>";
}

// Adds its own devices element around the single device, so the result goes into makeDocument() as
// it is; two devices in one list have to be written out by hand, as HelpParamAndDeviceUrls does.
juce::String device (const juce::String& content, const juce::String& id = kind)
{
    return "<devices><device id='" + id + "'>" + content + "</device></devices>";
}

// The result belongs inside a version record or a default record. The queries below consult both,
// so where it is placed is part of what a test checks.
juce::String supported (const juce::String& versions, const juce::String& id = kind)
{
    return "<supportedDevice id='" + id + "'>" + versions + "</supportedDevice>";
}

// The internalVersion is fixed because the queries must find this record as the one for the
// running program; ApplicationTexts expects the same number back as the displayed version when
// nothing else names one. Update targets therefore use a different number, 6.6.22.4.
juce::String versionRecord (const juce::String& content, const juce::String& attributes = {})
{
    return "<appVersion internalVersion='6.6.21.118' " + attributes + ">" + content + "</appVersion>";
}

// Flattens the images to "type=url" in their order, so that one text comparison covers the count,
// the order, the types and the URLs together. Digests are left out and have to be checked
// separately.
juce::StringArray urlsOf (const juce::Array<FirmwareImageEntry>& images)
{
    juce::StringArray urls;
    for (auto& image : images)
        urls.add (image.imageType + "=" + image.url);
    return urls;
}
} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ConfigQueryTest : public ConfigTest
{
};

//==============================================================================
TEST_F (ConfigQueryTest, ApplicationTexts)
{
    // The version record has credits but no displayed version, and the default record has the
    // displayed version, so the two queries that follow have to be answered from different records
    // of one document. The blanks around the credits URL are there to be trimmed.
    auto& config = load (makeDocument (1, versionRecord ("<creditsUrl> http://credits </creditsUrl>") + makeDefaultRecord ("6.6.def"),
                                       "<windowsZones><mapTimezones><mapZone other='W. Europe Standard Time' type='Europe/Berlin'/>"
                                       "<mapZone other='UTC' type='Etc/UTC'/></mapTimezones></windowsZones>"));
    EXPECT_EQ (config.getDisplayedAppVersion(), "6.6.def");
    EXPECT_EQ (config.getCreditsUrl(), "http://credits");
    EXPECT_EQ (config.translateTimeZoneKey ("W. Europe Standard Time"), "Europe/Berlin");
    EXPECT_EQ (config.translateTimeZoneKey ("utc"), "");  // matched exactly
    EXPECT_EQ (config.translateTimeZoneKey ("Tokyo Standard Time"), "");

    // With no default record to fall back on, the displayed version is the record's own
    // internalVersion, and texts found nowhere come back empty.
    auto& bare = load (makeDocument (1, versionRecord ({})));
    EXPECT_EQ (bare.getDisplayedAppVersion(), "6.6.21.118");
    EXPECT_EQ (bare.getCreditsUrl(), "");
    EXPECT_EQ (bare.translateTimeZoneKey ("UTC"), "");
}

TEST_F (ConfigQueryTest, SoftwareUpdateKindAndInstaller)
{
    // The record the update points at. It supports V9, while the current record built in the loop
    // supports V1; the device cases rest on that difference. The 'xp' installer has a usable URL
    // and stands before the expected one, so the result also shows that an entry's version is
    // checked, not just its platform and URL.
    const juce::String target =
        "<appVersion internalVersion='6.6.22.4'>"
        "<moreInfo lang='de' url='http://notes/de' file='de.html'/><moreInfo lang='default' url='http://notes' file='n.html'/>"
        "<installers>"
        "<installerUrl platform='windows' version='default' url='http://win.exe'/>"
        "<installerUrl platform='linux' version='default' url=''/>"
        "<installerUrl platform='linux' version='linux' url='  '/>"
        "<installerUrl platform='linux' version='xp' url='http://xp.run'/>"
        "<installerUrl platform='linux' version='default' url='http://linux.run'/>"
        "</installers>" + supported ("<supportedVersion type='main' internalVersion='V9'/>") + "</appVersion>";
    struct Case
    {
        // Pasted into the type attribute; "" leaves the attribute present but empty, which counts
        // as no update.
        const char* type;
        const char* deviceVersion;  // null: no device attached
        // 0 is no update, 1 an optional one and 2 a mandatory one. A type that is not recognised
        // counts as optional and leaves a message in the log.
        int expected;
    };
    // An attached device can raise the result above what the type says. With V9 attached, the
    // current record (V1) does not support the device but the target record does, so even the
    // empty type, 0 without a device, becomes 2. With V5 neither record helps, and the type
    // decides again.
    const Case cases[] = {
        { "mandatory", nullptr, 2 }, { "optional", nullptr, 1 }, { "", nullptr, 0 }, { "sometime", nullptr, 1 },
        { "Mandatory", nullptr, 1 },  // compared exactly
        { "optional", "V9", 2 },      // only the new version supports the device
        { "", "V9", 2 },
        { "optional", "V1", 1 },      // supported now
        { "optional", "V5", 1 },      // supported by neither
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " / " + (c.deviceVersion != nullptr ? c.deviceVersion : "no device"));
        auto& config = load (makeDocument (1, versionRecord ("<updateToVersion targetVersion='6.6.22.4' type='" + juce::String (c.type) + "'/>"
                                                             + supported ("<supportedVersion type='main' internalVersion='V1'/>"))
                                                  + target));
        FakeDevice fake (kind, c.deviceVersion != nullptr ? c.deviceVersion : "");
        // The fake exists in each round, but a null version means that it is not handed to the
        // queries; an empty version would be a different case, a device that reports none.
        const ConfigDevice* attached = c.deviceVersion != nullptr ? &fake : nullptr;
        EXPECT_EQ (config.getSoftwareUpdateInfo (attached), c.expected);
        // The empty "default" and blank "linux" entries are passed over; the Windows entry is not ours.
        EXPECT_EQ (config.getSoftwareUpdateUrl (attached), c.expected != 0 ? "http://linux.run" : "");
    }
    // The log is read once after the loop, so this shows that an unknown type was reported, not
    // which of 'sometime' and 'Mandatory' caused it.
    EXPECT_TRUE (logText().contains ("Unrecognized Update Type for software upate"));

    // Goes on with the document that the last round of the loop loaded, whose update still points
    // at the record with the notes.
    auto& config = *ConfigFile::getInstance();
    juce::String url, file;
    ASSERT_TRUE (config.getSoftwareUpdateMoreInfo ("de", url, file));
    EXPECT_EQ (url, "http://notes/de");
    // No notes exist for 'fr', so the 'default' entry answers. The same two strings are passed
    // again and must be overwritten: file would still be 'de.html' if they were not.
    ASSERT_TRUE (config.getSoftwareUpdateMoreInfo ("fr", url, file));
    EXPECT_EQ (file, "n.html");

    // An update without any usable installer has no URL at all.
    auto& empty = load (makeDocument (1, versionRecord ("<updateToVersion targetVersion='6.6.22.4' type='mandatory'/>")
                                             + "<appVersion internalVersion='6.6.22.4'><installers>"
                                               "<installerUrl platform='linux' version='linux' url=''/></installers></appVersion>"));
    // A missing installer does not take the update back: it is still reported as mandatory, and a
    // caller has to be ready for an empty URL along with it.
    EXPECT_EQ (empty.getSoftwareUpdateInfo (nullptr), 2);
    EXPECT_EQ (empty.getSoftwareUpdateUrl (nullptr), "");
    EXPECT_FALSE (empty.getSoftwareUpdateMoreInfo ("en", url, file));
}

TEST_F (ConfigQueryTest, SoftwareInstallerRecord)
{
    // Loads a new document for each record and returns the installer by value, so the results of
    // earlier calls stay usable after later ones have replaced the document.
    const auto installerFor = [this] (const juce::String& record)
    {
        auto& config = load (makeDocument (1, versionRecord ("<updateToVersion targetVersion='6.6.22.4' type='optional'/>")
                                                  + "<appVersion internalVersion='6.6.22.4'><installers>" + record + "</installers></appVersion>"));
        return config.getSoftwareInstaller (nullptr);
    };
    // The size has blanks around it and the digest is in upper case; both must still be read, as
    // 1234 and as the same twenty bytes that lower case would give. The last argument has blanks
    // too, but those belong to the argument and must survive.
    const auto full = installerFor ("<installerUrl platform='linux' version='default' url='http://i.deb' program='/usr/bin/inst'"
                                    " size=' 1234 ' sha1='00112233445566778899AABBCCDDEEFF00112233'>"
                                    "<argument>--file</argument><argument>${installer}</argument><argument> a b </argument></installerUrl>");
    EXPECT_EQ (full.url, "http://i.deb");
    EXPECT_EQ (full.program, "/usr/bin/inst");
    EXPECT_EQ (full.arguments, juce::StringArray ({ "--file", "${installer}", " a b " }));  // as written, blanks kept
    EXPECT_TRUE (full.hasSize);
    EXPECT_EQ (full.size, 1234);
    EXPECT_TRUE (full.hasDigest);
    EXPECT_EQ (toHex (full.digest), "00112233445566778899aabbccddeeff00112233");

    // A size or digest that is given but unreadable is kept as given: no file can match it.
    const auto malformed = installerFor ("<installerUrl platform='linux' version='default' url='http://i.run' size='12k' sha1='0011'/>");
    EXPECT_TRUE (malformed.hasSize);
    // '12k' is not read as 12. The flag stays true beside the impossible size, which keeps a
    // malformed attribute apart from an absent one; the two-byte digest is likewise dropped whole
    // instead of being kept short.
    EXPECT_EQ (malformed.size, -1);
    EXPECT_TRUE (malformed.hasDigest);
    EXPECT_EQ (malformed.digest.getSize(), 0u);

    const auto plain = installerFor ("<installerUrl platform='linux' version='default' url='http://i.run'/>");
    // With the attributes absent both flags are false, which is how a caller knows that there is
    // nothing to compare the file with.
    EXPECT_FALSE (plain.hasSize);
    EXPECT_FALSE (plain.hasDigest);
    EXPECT_TRUE (plain.program.isEmpty());
    EXPECT_TRUE (plain.arguments.isEmpty());
}

TEST_F (ConfigQueryTest, ErrorHelpUrls)
{
    // The order of the entries matters here: code 45 stands twice without a subcode, to show which
    // one is taken, and its subcode entry comes last, to show that it is found after plain
    // matches.
    const juce::String record = versionRecord ("<errorHelpUrls>"
                                               "<helpUrl code='45'>http://a</helpUrl>"
                                               "<helpUrl code='45'> http://b </helpUrl>"
                                               "<helpUrl code='68'>http://68</helpUrl>"
                                               "<helpUrl code='45' subcode='1'>http://45-1</helpUrl>"
                                               "</errorHelpUrls>");
    // Code 68 is in the device's table as well as the record's, with different URLs, so the answer
    // shows which table was used. Code 99 stands under an unrelated element that belongs to
    // neither.
    const juce::String devices = device ("<errorHelpUrls><helpUrl code='68'>http://device-68</helpUrl></errorHelpUrls>")
                                 + "<other><errorHelpUrls><helpUrl code='99'>http://hidden-99</helpUrl></errorHelpUrls></other>";
    auto& config = load (makeDocument (1, record, devices));
    FakeDevice fake (kind);
    struct Case
    {
        const ConfigDevice* device;
        // A subCode of -1 asks for the code alone.
        int code, subCode;
        const char* expected;
    };
    const Case cases[] = {
        { nullptr, 45, -1, "http://b" },   // the later of two without subcode
        { nullptr, 45, 1, "http://45-1" }, // a matching subcode wins wherever it stands
        { nullptr, 45, 2, "http://b" },
        { &fake, 68, -1, "http://device-68" },
        { &fake, 45, 1, "http://45-1" },    // the device table has none: the record's
        { nullptr, 68, -1, "http://68" },
        { nullptr, 99, -1, "" },            // outside the tables searched by default
    };
    for (const auto& c : cases)
        EXPECT_EQ (config.getErrorHelpUrl (c.device, c.code, c.subCode), c.expected) << c.code << "/" << c.subCode;

    Options::getInstance()->setBoolOption ("cycleThroughAlertBoxesOnStartup", true, OptionSource::CommandLine);
    EXPECT_EQ (config.getErrorHelpUrl (nullptr, 99, -1), "http://hidden-99");
}

TEST_F (ConfigQueryTest, HelpParamAndDeviceUrls)
{
    // The kestrow device is listed in both records, without a helpParam in the version record and
    // with 'k' in the default one. The torvane has an exact version entry and a '*' entry.
    auto& config = load (makeDocument (1,
                                       versionRecord (supported ("<supportedVersion type='main' internalVersion='v2' helpParam='p2'/>"
                                                                 "<supportedVersion type='main' internalVersion='*' helpParam='any'/>")
                                                      + supported ("<supportedVersion internalVersion='*'/>", "com.vorn.kestrow.kestrow"))
                                           + makeDefaultRecord ("d", supported ("<supportedVersion internalVersion='*' helpParam='k'/>",
                                                                                "com.vorn.kestrow.kestrow")),
                                       "<devices><device id='com.vorn.kestrow.kestrow'><ephemerisUrl> http://eph/ </ephemerisUrl>"
                                       "<attaboyUrl>http://attaboy</attaboyUrl></device></devices>"));
    // 'V2' has to match the document's 'v2', so letter case does not count here. 'V7' has no entry
    // of its own and ends at '*'.
    FakeDevice torvane (kind, "V2"), other (kind, "V7"), kestrow ("com.vorn.kestrow.kestrow");
    EXPECT_EQ (config.getHelpParam (&torvane), "p2");
    EXPECT_EQ (config.getHelpParam (&other), "any");
    EXPECT_EQ (config.getHelpParam (&kestrow), "k");  // empty in the version record: the default's
    EXPECT_EQ (config.getHelpParam (nullptr), "");

    EXPECT_EQ (config.getEphemerisUrl (&kestrow), "http://eph/");
    EXPECT_EQ (config.getAttaboyUrl (&kestrow), "http://attaboy");
    // A device the document does not describe and a null device both give an empty URL; the null
    // one must not be dereferenced, and the message checked below is left in the log.
    EXPECT_EQ (config.getEphemerisUrl (&torvane), "");
    EXPECT_EQ (config.getEphemerisUrl (nullptr), "");
    EXPECT_TRUE (logText().contains ("Device Manager returned NULL device"));
}

TEST_F (ConfigQueryTest, FirstUsePanels)
{
    // Usable panels are mixed with broken ones, and the last panel is usable again. A broken panel
    // must be logged and passed over without ending the sequence, or 'fr-only' would never be
    // reached.
    const juce::String sequence =
        "<firstUseSequence>"
        "<panel type='deviceFirstUse' internalVersion='default'><image lang='default' url='fu-en'/><image lang='de' url='fu-de'/></panel>"
        "<panel type='unregistered' internalVersion='V1.0'><image lang='default' url='un-1'/></panel>"
        "<panel type='unregistered' internalVersion='V2.0'><image lang='default' url='un-2'/></panel>"
        "<panel type='other' internalVersion='default'><image lang='default' url='bad-type'/></panel>"
        "<panel internalVersion='default'><image lang='default' url='no-type'/></panel>"
        "<notAPanel/>"
        "<panel type='unregistered' internalVersion='default'><picture lang='default' url='not-image'/></panel>"
        "<panel type='unregistered' internalVersion='default'><image lang='fr' url='fr-only'/></panel>"
        "</firstUseSequence>";
    auto& config = load (makeDocument (1, versionRecord (supported (sequence))));

    // Version V1.0 takes the 'default' panel and the V1.0 panel but not the V2.0 one. The language
    // is chosen for each image: for 'de' the first panel has its own image, while the second falls
    // back to its default, hence "fu-de,un-1".
    FakeDevice fresh (kind, "V1.0");
    EXPECT_EQ (config.getFirstUsePanels (&fresh, "de").joinIntoString (","), "fu-de,un-1");
    EXPECT_EQ (config.getFirstUsePanels (&fresh, "en").joinIntoString (","), "fu-en,un-1");
    // Once the wizard has been seen the deviceFirstUse panel drops out and the unregistered ones
    // remain. 'fr' is used here because the last panel has an image for no other language.
    fresh.seenWizard = true;
    EXPECT_EQ (config.getFirstUsePanels (&fresh, "fr").joinIntoString (","), "un-1,fr-only");
    // A user name removes the unregistered panels as well, and with the wizard already seen
    // nothing is left.
    fresh.userName = "runner";
    EXPECT_TRUE (config.getFirstUsePanels (&fresh, "en").isEmpty());
    EXPECT_TRUE (config.getFirstUsePanels (nullptr, "en").isEmpty());

    FakeDevice unknown ("com.vorn.dalrit.dalrit");
    EXPECT_TRUE (config.getFirstUsePanels (&unknown, "en").isEmpty());
    // Collects the messages of all the calls above. The one about a missing language comes from
    // the 'de' and 'en' queries, for which the last panel has neither a matching nor a default
    // image.
    const auto log = logText();
    for (auto* line : { "Error generating list of first use screens: First Use Sequence Can't Be found",
                        "Panel tag has invalid type attribute: other", "Panel tag has no type attribute",
                        "Expected panel tag had tag name notAPanel", "Expected image tag, but got: picture",
                        "Could not find appropriate or default language for FU screen" })
        EXPECT_TRUE (log.contains (line)) << line;
}

//==============================================================================
TEST_F (ConfigQueryTest, DeviceSupportAndDisplayedVersions)
{
    // V2.0 is supported by the default record alone, and V3.0 is listed under type 'Main', which
    // must not count as 'main'. The V2.0 binary has no displayedVersion, and one gpsPatch has no
    // crc, so both lookups have to get past an incomplete entry.
    auto& config = load (makeDocument (1,
                                       versionRecord (supported ("<supportedVersion type='main' internalVersion='V1.0'/>"
                                                                 "<supportedVersion type='Main' internalVersion='V3.0'/>"))
                                           + makeDefaultRecord ("d", supported ("<supportedVersion type='main' internalVersion='V2.0'/>")),
                                       device ("<firmware type='main'><binary internalVersion='*' displayedVersion='any'/>"
                                               "<binary internalVersion='V1.0' displayedVersion='1.0'>"
                                               "<properName lang='default'>Band</properName><properName lang='de'>Armband</properName>"
                                               "<properName lang='default'>Band 2</properName></binary>"
                                               "<binary internalVersion='V2.0'/></firmware>"
                                               "<firmware type='net'><binary internalVersion='N5' displayedVersion='5'/></firmware>"
                                               "<gpsPatch crc='77' displayedVersion='GPS 7'/><gpsPatch/><gpsPatch crc='*' displayedVersion='GPS ?'/>")));
    struct Case
    {
        const char* version;
        bool supported;
        const char* displayed;
    };
    // V2.0 finds its own binary but no text in it, so the text of the '*' binary is shown. The
    // last three versions are in no supportedVersion entry and yet count as supported: a device
    // that is in its boot block or reports no usable version is not turned away.
    const Case cases[] = {
        { "V1.0", true, "1.0" }, { "V2.0", true, "any" }, { "V3.0", false, "any" },
        { "B1.2", true, "any" }, { "", true, "any" },     { "-1", true, "any" },
    };
    for (const auto& c : cases)
    {
        FakeDevice fake (kind, c.version);
        EXPECT_EQ (config.isDeviceSupported (fake), c.supported) << c.version;
        EXPECT_EQ (config.getDisplayedFirmwareVersion (fake, "main"), c.displayed) << c.version;
    }

    // The net firmware has no '*' binary, so its boot block version is shown as dashes; the main
    // firmware has one, so the same 'b7' is shown as 'any' there.
    FakeDevice boot (kind, "b7");
    boot.versions["net"] = "b7";
    EXPECT_EQ (config.getDisplayedFirmwareVersion (boot, "net"), "---");
    boot.versions["net"] = "N5";
    EXPECT_EQ (config.getDisplayedVersionText (boot), "any/5");
    // An empty second version drops the slash along with it, leaving 'any' instead of 'any/'.
    boot.versions["net"] = "";
    EXPECT_EQ (config.getDisplayedVersionText (boot), "any");

    // A device without a network processor is not asked for its version at all.
    FakeDevice single (kind, "V1.0");
    EXPECT_EQ (config.getDisplayedVersionText (single), "1.0");

    // Its id is not in the document, so there is no text to look up and the raw version 'X1' is
    // shown in its place.
    FakeDevice stranger ("com.vorn.other.other", "X1");
    EXPECT_FALSE (config.isDeviceSupported (stranger));
    EXPECT_EQ (config.getDisplayedFirmwareVersion (stranger, "main"), "X1");
    EXPECT_TRUE (logText().contains ("Cannot find device XML"));

    FakeDevice band (kind, "V1.0");
    EXPECT_EQ (config.getProperName (band, "de"), "Armband");
    EXPECT_EQ (config.getProperName (band, "en"), "Band 2");  // the last "default" one
    EXPECT_EQ (config.getProperName (stranger, "en"), "");

    // A crc of 0 gives an empty text even though a '*' patch exists, 77 is matched exactly and 78
    // falls to '*'. The '*' patch stands after the one without a crc, so that one must be skipped,
    // not end the search.
    const std::pair<unsigned int, const char*> patches[] = { { 0, "" }, { 77, "GPS 7" }, { 78, "GPS ?" } };
    for (const auto& [crc, text] : patches)
    {
        band.gpsCrc = crc;
        EXPECT_EQ (config.getDisplayedGpsPatchVersion (band), text) << crc;
    }
    EXPECT_TRUE (logText().contains ("Expected gpsPatch XML element to have crc attribute!"));
}

TEST_F (ConfigQueryTest, Sha1Texts)
{
    EXPECT_EQ (toHex (ConfigFile::parseSha1 ("00112233445566778899AABBCCDDEEFF00112233")), sha1A);
    EXPECT_EQ (ConfigFile::parseSha1 (sha1A).getSize(), 20u);
    // In order: 39 digits, 41 digits, 40 characters with one that is no hex digit, and an empty
    // text. Each yields an empty block, never a partial digest, so the block's size tells a caller
    // whether the text was readable.
    for (auto* bad : { "0011223344556677889aabbccddeeff00112233", "00112233445566778899aabbccddeeff001122334",
                       "00112233445566778899aabbccddeeff0011223g", "" })
        EXPECT_EQ (ConfigFile::parseSha1 (bad).getSize(), 0u) << bad;
}

TEST_F (ConfigQueryTest, FirmwareImagesServeEveryType)
{
    // The search starts at the preferred version, M1 for main. The second main entry prefers M9,
    // which no binary has, and adds nothing. The sensor entry prefers 's2' while the binary is
    // called 'S2', so letter case must not matter.
    const juce::String records = versionRecord (supported ("<supportedVersion type='main' internalVersion='*' preferredVersion='M1'/>"
                                                           "<supportedVersion type='main' internalVersion='x' preferredVersion='M9'/>"
                                                           "<supportedVersion type='sensor' internalVersion='S2' preferredVersion='s2'/>"));
    const juce::String firmware = "<firmware type='main'>" + binary ("M1", "M2") + binary ("M2", "M3") + binary ("M3", "M2") + "</firmware>"
                                  + "<firmware type='sensor'>" + binary ("S2", {}, {}, "xyz") + "</firmware>";
    auto& config = load (makeDocument (1, records, device (firmware)));
    FakeDevice fake (kind);
    juce::Array<FirmwareImageEntry> images;
    ASSERT_TRUE (config.getFirmwareImages (fake, images));
    // The main chain M1 > M2 > M3 > M2 ends at M3; the sensor image is not hidden by the main one.
    EXPECT_EQ (urlsOf (images).joinIntoString (","), "main=http://fw/M3.bin,sensor=http://fw/S2.bin");
    EXPECT_EQ (toHex (images[0].digest), sha1A);
    // An unreadable digest does not remove the image; its entry is returned with an empty block,
    // as parseSha1() gives for 'xyz'.
    EXPECT_EQ (images[1].digest.getSize(), 0u);

    FakeDevice unknown ("com.vorn.other.other");
    // Puts a stale entry into the array, so that the check for emptiness proves that a failing
    // call clears it.
    images.add ({});
    EXPECT_FALSE (config.getFirmwareImages (unknown, images));
    EXPECT_TRUE (images.isEmpty());
    EXPECT_TRUE (logText().contains ("Could not find device entry for 'com.vorn.other.other'"));

    // The device and its firmware are the same as before, but no record supports the device now,
    // and that alone makes the query fail.
    auto& unsupported = load (makeDocument (1, versionRecord ({}), device (firmware)));
    EXPECT_FALSE (unsupported.getFirmwareImages (fake, images));
    EXPECT_TRUE (logText().contains ("not among supported devices"));
}

TEST_F (ConfigQueryTest, FirmwareUpdateStatus)
{
    // V3 is the one supported main version and also the preferred one. A main update therefore has
    // to end at V3 to be offered, and V3 is what a device without a usable version is given.
    const juce::String records = versionRecord (supported ("<supportedVersion type='main' internalVersion='V3' preferredVersion='V3'/>"
                                                           "<supportedVersion type='sensor' internalVersion='*' preferredVersion='S4'/>"));
    const juce::String mainChain = binary ("V1", "V2", "optional") + binary ("V2", "V3", "optional") + binary ("V3");
    const juce::String sensors = "<firmware type='sensor'>" + binary ("S3", "S4", "mandatory") + binary ("S4") + "</firmware>";
    struct Case
    {
        const char* what;
        juce::String firmware;
        const char* version;
        // 0 is no update, 1 optional and 2 mandatory; 3 means that the device needs an image but
        // the document has no usable one.
        int expected;
        const char* images;
    };
    // From V1 the chain yields V2 and then V3, and both images are returned in the order of the
    // steps. A device in its boot block gets the preferred V3 directly, without the steps between.
    // A chain that ends at the unsupported V4, or has a step without a URL, is dropped and gives
    // 0. 'MANDATORY' counts here in upper case, unlike the type of a software update.
    const Case cases[] = {
        { "current", "<firmware type='main'>" + mainChain + "</firmware>", "V3", 0, "" },
        { "optional chain", "<firmware type='main'>" + mainChain + "</firmware>", "V1", 1, "main=http://fw/V2.bin,main=http://fw/V3.bin" },
        { "mandatory", "<firmware type='main'>" + binary ("V2", "V3", "MANDATORY") + binary ("V3") + "</firmware>", "V2", 2, "main=http://fw/V3.bin" },
        { "unknown version uses *", "<firmware type='main'>" + binary ("*", "V3") + binary ("V3") + "</firmware>", "V0", 1, "main=http://fw/V3.bin" },
        { "boot block needs the preferred image", "<firmware type='main'>" + mainChain + "</firmware>", "B1.02", 2, "main=http://fw/V3.bin" },
        { "no version at all", "<firmware type='main'>" + mainChain + "</firmware>", "0.0", 2, "main=http://fw/V3.bin" },
        { "version .255", "<firmware type='main'>" + mainChain + "</firmware>", "V1.255", 2, "main=http://fw/V3.bin" },
        { "no usable image", "<firmware type='main'>" + binary ("V1") + "</firmware>", "", 3, "" },
        { "target unsupported", "<firmware type='main'>" + binary ("V1", "V4") + binary ("V4") + "</firmware>", "V1", 0, "" },
        { "step without url", "<firmware type='main'><binary internalVersion='V1'><url>http://fw/V1.bin</url><updateToVersion targetVersion='V3'/></binary>"
                              "<binary internalVersion='V3'/></firmware>", "V1", 0, "" },
        { "unknown version without *", "<firmware type='main'>" + mainChain + "</firmware>", "V9", 2, "main=http://fw/V3.bin" },
        { "firmware without type", "<firmware>" + mainChain + "</firmware>", "V1", 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The notes belong to the device and not to an image, so their URL and file are expected
        // in each case, also when there is no update.
        auto& config = load (makeDocument (1, records, device (c.firmware + "<moreInfo lang='default' url='http://more' file='more.txt'/>")));
        FakeDevice fake (kind, c.version);
        juce::Array<FirmwareImageEntry> images;
        // The stale entry must be gone even when the status is 0 and no image is found.
        images.add ({ "stale", "stale", {} });
        juce::String url, file;
        EXPECT_EQ (config.getFirmwareUpdateStatus (fake, &images, "en", &url, &file), c.expected);
        EXPECT_EQ (urlsOf (images).joinIntoString (","), c.images);
        EXPECT_EQ (url, "http://more");
        EXPECT_EQ (file, "more.txt");
        // The outputs may be null when a caller wants just the status, and leaving them out must
        // not change it.
        EXPECT_EQ (config.getFirmwareUpdateStatus (fake, nullptr, "en", nullptr, nullptr), c.expected);
    }

    // A chain of seven linked binaries is refused as a whole.
    juce::String seven;
    // Makes C0 to C7, where the last one has no target. From C0 that is seven steps to C7, and
    // from C1 it is six.
    for (int i = 0; i < 8; ++i)
        seven += binary ("C" + juce::String (i), i < 7 ? "C" + juce::String (i + 1) : juce::String());
    auto& chained = load (makeDocument (1, versionRecord (supported ("<supportedVersion type='main' internalVersion='*'/>")),
                                        device ("<firmware type='main'>" + seven + "</firmware>")));
    FakeDevice start (kind, "C0");
    juce::Array<FirmwareImageEntry> images;
    // The result is no update and no images, not the first six: a shortened chain would leave the
    // device at a version in between.
    EXPECT_EQ (chained.getFirmwareUpdateStatus (start, &images, "en", nullptr, nullptr), 0);
    EXPECT_TRUE (images.isEmpty());
    start.versions["main"] = "C1";  // six steps are fine
    EXPECT_EQ (chained.getFirmwareUpdateStatus (start, &images, "en", nullptr, nullptr), 1);
    EXPECT_EQ (images.size(), 6);

    // The sensor pucks of a charger.
    auto& charger = load (makeDocument (1, records, device ("<firmware type='main'>" + binary ("V3") + "</firmware>" + sensors)));
    struct SensorCase
    {
        const char* what;
        bool isCharger;
        // Bit masks, with bit 0 for the first puck and bit 1 for the second: 3 is both, 1 the
        // first and 2 the second alone.
        unsigned int present, ready;
        const char *first, *second;
        int expected;
        const char* images;
    };
    // An unready puck forces the update although both report the current S4, and so do two pucks
    // that differ. With the second puck alone, the first one's empty version must not count as a
    // difference. ' S4 ' equals 'S4' once trimmed. Without isCharger the old S3 pucks are not
    // considered.
    const SensorCase sensorCases[] = {
        { "not a charger", false, 3, 3, "S3", "S3", 0, "" },
        { "unready puck", true, 3, 1, "S4", "S4", 2, "sensor=http://fw/S4.bin" },
        { "pucks differ", true, 3, 3, "S4", "S3", 2, "sensor=http://fw/S4.bin" },
        { "both old", true, 3, 3, "S3", "S3", 2, "sensor=http://fw/S4.bin" },
        { "second only, current", true, 2, 2, "", "S4", 0, "" },
        { "both current", true, 3, 3, " S4 ", "S4", 0, "" },
    };
    for (const auto& c : sensorCases)
    {
        SCOPED_TRACE (c.what);
        FakeDevice fake (kind, "V3");
        fake.isCharger = c.isCharger;
        fake.sensorsPresent = c.present;
        fake.sensorsReady = c.ready;
        fake.versions["sensor:0"] = c.first;
        fake.versions["sensor:1"] = c.second;
        juce::Array<FirmwareImageEntry> found;
        EXPECT_EQ (charger.getFirmwareUpdateStatus (fake, &found, "en", nullptr, nullptr), c.expected);
        EXPECT_EQ (urlsOf (found).joinIntoString (","), c.images);
    }
    // The masks are logged in two digits; 03 and 01 are the values of the 'unready puck' case.
    EXPECT_TRUE (logText().contains ("Found unready sensor(s): connected=03 ready=01"));
}

TEST_F (ConfigQueryTest, GpsPatch)
{
    // The first two patches hold just the step to 500, and the URL, the digest and the notes stand
    // with the patch of that target. The query has to follow targetCRC to fill its outputs. The
    // digest is sha1B, which binary() does not use by default.
    const juce::String patches = "<gpsPatch crc='*'><updateToVersion targetCRC='500' type='optional'/></gpsPatch>"
                                 "<gpsPatch crc='400'><updateToVersion targetCRC='500' type='mandatory'/></gpsPatch>"
                                 "<gpsPatch crc='500' displayedVersion='5'><fwBinaryUrl url='http://gps/500' sha1='" + sha1B + "'/>"
                                 "<moreInfoUrl lang='default' url='http://gps/notes' file='notes.txt'/></gpsPatch>";
    auto& config = load (makeDocument (1, versionRecord ({}), device (patches)));
    struct Case
    {
        unsigned int status, crc;
        int expected;
    };
    // Status 0 gives 2 with a crc of 0, although the '*' entry that would match is optional. With
    // status 1 the entry decides: 123 falls to '*' and gives 1, while 400 has its own mandatory
    // entry and gives 2.
    const Case cases[] = { { 0, 0, 2 }, { 1, 123, 1 }, { 1, 400, 2 }, { 2, 400, 2 } };
    for (const auto& c : cases)
    {
        FakeDevice fake (kind);
        fake.gpsStatus = c.status;
        fake.gpsCrc = c.crc;
        juce::String url, moreUrl, moreFile;
        juce::MemoryBlock digest;
        EXPECT_EQ (config.getGpsPatchInfo (fake, "en", url, moreUrl, moreFile, digest), c.expected) << c.status << "/" << c.crc;
        EXPECT_EQ (url, "http://gps/500");
        EXPECT_EQ (moreFile, "notes.txt");
        EXPECT_EQ (toHex (digest), sha1B);
    }

    // The step leads to 9, but no patch has that crc, so there is nothing to install and the
    // result is 0.
    auto& none = load (makeDocument (1, versionRecord ({}), device ("<gpsPatch crc='*'><updateToVersion targetCRC='9'/></gpsPatch>")));
    FakeDevice fake (kind);
    juce::String url, moreUrl, moreFile;
    juce::MemoryBlock digest;
    EXPECT_EQ (none.getGpsPatchInfo (fake, "en", url, moreUrl, moreFile, digest), 0);
}

TEST_F (ConfigQueryTest, DeviceAttributesFromTheMainFirmware)
{
    // device.name stands in both binaries, and the exact version comes first in the document, so
    // its value must not be overwritten by the '*' one that follows. The other '*' attributes are
    // to be applied in addition.
    auto& config = load (makeDocument (1, versionRecord ({}),
                                       device ("<firmware type='main'>"
                                               "<binary internalVersion='V2'><attribute key='device.name'>v2</attribute>"
                                               "<attribute key='device.real'>2.5</attribute></binary>"
                                               "<binary internalVersion='*'><attribute key='device.name'>any</attribute>"
                                               "<attribute key='device.flag'>1</attribute><attribute key='device.count'>-4</attribute>"
                                               "<attribute key='device.size'>4000000000</attribute><attribute key='device.blob'>x</attribute>"
                                               "<attribute key='device.missing'>x</attribute><attribute key=''>x</attribute></binary>"
                                               "</firmware>")));
    FakeDevice fake (kind, "V2");
    using T = ConfigDevice::AttributeType;
    // The device's type for a key decides how the text is converted and written. 4000000000 is
    // above 2147483647, the largest signed 32-bit value, so it needs the unsigned path.
    // device.missing is left out of the list on purpose, to be an unknown key.
    fake.attributeTypes = { { "device.name", T::text }, { "device.real", T::real },      { "device.flag", T::boolean },
                            { "device.count", T::signedInteger }, { "device.size", T::unsignedInteger }, { "device.blob", T::binary } };
    config.applyDeviceAttributes (fake);
    EXPECT_EQ (fake.written["device.name"], "text:v2");  // the version's value wins
    EXPECT_EQ (fake.written["device.real"], "real:2.5");
    EXPECT_EQ (fake.written["device.flag"], "bool:1");
    EXPECT_EQ (fake.written["device.count"], "int:-4");
    EXPECT_EQ (fake.written["device.size"], "uint:4000000000");
    // Asks with count() because indexing a map would insert the key and upset the size check that
    // follows.
    EXPECT_EQ (fake.written.count ("device.blob"), 0u);
    // Exactly the five keys checked above were written, which also rules out device.missing and
    // the attribute with an empty key.
    EXPECT_EQ (fake.written.size(), 5u);
    EXPECT_TRUE (logText().contains ("unsupported device attribute types in config file for device.blob"));
    EXPECT_TRUE (logText().contains ("unknown device attribute type for device.missing"));
}
} // namespace Linkora::Test
