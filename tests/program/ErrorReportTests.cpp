// The error report: its metadata and archive built from real files and a device model that
// offers diagnostics (and secrets), uploaded to the local member web service or saved in
// the data folder, and the background reporter that sends it for a hardware fault.

#include "../devices/FakePluginDevice.h"
#include "../webmanagers/MemberServiceFixture.h"
#include "WebTestSupport.h"
#include "core/DataFolder.h"
#include "core/DiagnosticsArchive.h"
#include "core/FileBounds.h"
#include "core/Options.h"
#include "devices/DeviceManager.h"
#include "models/BasicDeviceModel.h"
#include "platform/ProgramOutput.h"
#include "platform/ThreadStarts.h"
#include "program/BackgroundReporter.h"
#include "program/LinkoraStatePackager.h"
#include "web/WebServices.h"
#include "web/HttpThread.h"

#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace Linkora::Test
{
namespace
{
/** The secrets the test device hands to the report; none may reach it. */
const char* const secrets[] = { "4711-pin", "access-secret", "refresh-secret", "hash-secret", "nested-secret" };

/** A wristband model whose diagnostics carry archive entries, plain facts and secrets. */
class ReportingDevice : public BasicDeviceModel
{
public:
    explicit ReportingDevice (VornDevice_I* device) : BasicDeviceModel (device, "Torvane", "device_name_torvane_png") {}

    // The base class fills both objects first, then this override adds its own facts. The secrets
    // go in under keys of different shapes: a plain name, camel case, a dotted path with a hyphen,
    // upper case with an underscore, and one nested inside an array. A filter that knows just one
    // spelling or one depth fails the tests.
    void gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData) override
    {
        BasicDeviceModel::gatherDiagnostics (archive, device, userData);
        device["upmId"] = "upm-7";
        device["pin"] = secrets[0];
        userData["screenName"] = "ann";
        userData["accessToken"] = secrets[1];
        userData["athlete.1.refresh-token"] = secrets[2];
        userData["PIN_HASH"] = secrets[3];
        // The harmless din sits in the same nested object as a token, so a test can tell that the
        // object reached the report and lost no more than its secret.
        userData["devices"][0]["din"] = "din-1";
        userData["devices"][0]["refresh_token"] = secrets[4];
        // A null archive still gets the facts above, so the metadata does not depend on there
        // being an archive.
        if (archive != nullptr && withEntries)
            archive->addMemoryItem (faultLog, sizeof (faultLog), "testFaultLog");
    }

    // Answers the same text for whatever error number is asked. While it is empty, the report
    // falls back to the subject made from device name and error code.
    juce::String getHardwareFaultReport (int) override { return subject; }

    // Static storage keeps the bytes valid for the whole run, whether or not the archive copies
    // them. The entry is 16 bytes long, since sizeof counts the terminating zero after the 15
    // characters.
    static constexpr char faultLog[] = "fault-log-bytes";
    // These switches are static because the device list builds the model through the registered
    // factory, and a test sets them without holding the object. They outlive a test, so SetUp puts
    // them back.
    static inline bool withEntries = true;
    static inline juce::String subject;
};

/** The checks of another reader: the system's unzip and Python's zipfile (every CRC, and each
    named entry's bytes and time against its file). Answers "ok" or what went wrong. */
juce::String checkArchive (const juce::File& archive, const std::vector<std::pair<juce::String, juce::File>>& files)
{
    const auto unzip = Platform::readProgramOutput ({ "unzip", "-t", archive.getFullPathName() }, 60000);
    // An empty answer, meaning that the program gave no output to judge, counts as a refusal just
    // like a reported error.
    if (! unzip || ! unzip->contains ("No errors detected"))
        return "unzip -t refused the archive";

    const auto script = archive.getSiblingFile ("check_archive.py");
    // The script takes the archive first, then name=path pairs. Each pair is split at its first
    // "=", so a path may contain that character but an entry name may not. Zip times have a
    // resolution of two seconds, so the file's seconds are rounded down to an even number before
    // the comparison: 59 becomes 58.
    script.replaceWithText (R"(import os, sys, time, zipfile
problems = []
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad is not None:
        problems.append("bad CRC: " + bad)
    for pair in sys.argv[2:]:
        name, path = pair.split("=", 1)
        info = z.getinfo(name)
        if z.read(name) != open(path, "rb").read():
            problems.append("bytes differ: " + name)
        t = time.localtime(os.path.getmtime(path))
        if info.date_time != (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec // 2 * 2):
            problems.append("time differs: %s %s" % (name, info.date_time))
print("\n".join(problems) or "ok")
)");
    juce::StringArray command { "python3", script.getFullPathName(), archive.getFullPathName() };
    for (const auto& [name, file] : files)
        command.add (name + "=" + file.getFullPathName());
    // print ends its text with a newline; without the trim the answer would not equal the "ok"
    // that callers compare with.
    const auto answer = Platform::readProgramOutput (command, 60000);
    return answer ? answer->trim() : juce::String ("python3 failed");
}

// Starts each test with no device attached, no reportable files and no report folders, so that
// tests can compare entry names and folder counts exactly. Tests attach the wristband themselves
// with plugIn, because some need a report without a device.
class ErrorReportTest : public MemberServiceTest
{
protected:
    void SetUp() override
    {
        MemberServiceTest::SetUp();
        options().setBoolOption ("error-report-save-local", false, OptionSource::CommandLine);
        options().setStringOption ("config-file", "", OptionSource::CommandLine);
        ReportingDevice::withEntries = true;
        ReportingDevice::subject = {};
        // The options are set before this call because getReportFiles takes the config-file option
        // into account. A file left here by an earlier test would turn up as an extra entry in the
        // archive.
        for (const auto& [name, file] : getReportFiles (dataFolder()))
            file.deleteFile();
        for (const auto& folder : reportFolders())
            folder.deleteRecursively();
        DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) { return new ReportingDevice (d); });
    }

    // Takes the device out while the device manager still exists, then deletes the manager, and
    // leaves the base fixture for last. Clearing the pointer makes it possible to call this in the
    // middle of a test: the framework's own call at the end then finds nothing to remove.
    void TearDown() override
    {
        if (plugged != nullptr)
        {
            plugged->retain();  // the receiver releases the plug-in's reference
            DeviceManager::getInstance()->getServices().deviceEventNotify (plugged.get(), VornDeviceEvent_Removed, nullptr);
            plugged = nullptr;
        }
        DeviceManager::deleteInstance();
        MemberServiceTest::TearDown();
    }

    static Options& options() { return *Options::getInstance(); }
    static juce::File dataFolder() { return juce::File (getAppDataDirectory()); }

    // Looks at direct children of the data folder only. The order of the answer is not defined, so
    // a test that needs a certain folder must pick it while it is the only one.
    juce::Array<juce::File> reportFolders() const
    {
        return dataFolder().findChildFiles (juce::File::findDirectories, false, "Report_*");
    }

    /** Attaches the test wristband, as its plug-in would, with the user's e-mail address on it. */
    void plugIn()
    {
        // adopt takes over the reference that new created. The extra retain below makes a second
        // one for the device list, so the test's pointer stays valid until TearDown.
        plugged = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice());
        plugged->setAttributeFromText ("athlete.1.userName", "ann@example.org", VornAccess_All);
        plugged->retain();  // passes to the device list with the event
        DeviceManager::getInstance()->getServices().deviceEventNotify (plugged.get(), VornDeviceEvent_Attached, nullptr);
        // A failed ASSERT leaves this helper only, not the test that called it; the test runs on
        // without a device.
        ASSERT_NE (DeviceManager::getInstance()->getCurrentDevice(), nullptr);
    }

    /** Writes a file of the data folder with some text. */
    juce::File writeDataFile (const juce::String& name, const juce::String& text)
    {
        // The name may hold subfolders, such as "sub/inside.xml", so the parent is created first.
        // EXPECT is used because ASSERT cannot return from a function that answers a value.
        const auto file = dataFolder().getChildFile (name);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** Packs a report, sends it and answers what the service received. */
    Json::Value upload (const ErrorRecord& record)
    {
        // A null request means that the report was saved locally and there is nothing to send,
        // which is a failure for the tests that upload.
        auto request = LinkoraStatePackager (record);
        if (! request)
        {
            ADD_FAILURE() << "no request";
            return {};
        }
        request->send();
        EXPECT_TRUE (waitForDone (*request));
        EXPECT_EQ (request->getStatus(), 200);
        const auto reports = service().control ("GET", "/_control/error-reports");
        // Exactly one report is expected at the service, so a test can call upload once per
        // fixture. A second upload needs TearDown and SetUp in between.
        EXPECT_EQ (reports.size(), 1u);
        return reports[0];
    }

    juce::MemoryBlock archiveOf (const Json::Value& report)
    {
        juce::MemoryOutputStream bytes;
        juce::Base64::convertFromBase64 (bytes, report["archiveBase64"].asString());
        return bytes.getMemoryBlock();
    }

    VornObjectPtr<FakePluginDevice> plugged;
};

//==============================================================================
TEST (ErrorReportParts, ErrorCodeText)
{
    // A sub-code of -1 means none, while 0 is a real one and is shown: 45 with 0 gives "45-0". An
    // error number of -1 gives no text at all, even when a sub-code is set.
    const struct { int number, subCode; const char* expected; } cases[] = {
        { 80, -1, "80" }, { 45, 1, "45-1" }, { 45, 0, "45-0" }, { -1, -1, "" }, { -1, 3, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getErrorCodeText ({ c.number, c.subCode, 0 }), juce::String (c.expected)) << c.number << "," << c.subCode;
}

TEST (ErrorReportParts, Subject)
{
    // The device's own subject replaces the whole made-up text. Without a code the "Error#" part
    // is dropped with its separator, but a missing device name still leaves "Device: " in place.
    const struct { const char *deviceSubject, *deviceName, *code, *expected; } cases[] = {
        { "", "Torvane", "80", "Device: Torvane; Error#: 80" },
        { "", "Torvane", "", "Device: Torvane" },
        { "", "", "80", "Device: ; Error#: 80" },
        { "Band fault 7", "Torvane", "80", "Band fault 7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeReportSubject (c.deviceSubject, c.deviceName, c.code), juce::String (c.expected)) << c.expected;
}

TEST (ErrorReportParts, SecretsAreRemovedAtAnyDepthAndOtherFactsKept)
{
    // Keys differ in case, separators and dotted prefixes, and must be recognised all the same.
    // "pinStatus" shows the limit: beginning with "pin" does not make a key secret, though
    // "pinHash" is one.
    Json::Value value;
    value["pin"] = "1";
    value["athlete.1.Pin"] = "2";
    value["pinHash"] = "3";
    value["access_token"] = "4";
    value["Password"] = "5";
    value["list"][0]["refreshToken"] = "6";
    value["list"][0]["din"] = "din";
    value["nested"]["clientSecret"] = "7";
    value["pinStatus"] = "kept";
    value["upmId"] = "kept";
    removeSecrets (value);
    // The writer puts keys in alphabetical order and ends with a newline, which the expected text
    // follows. An object that loses its last member stays as an empty one.
    EXPECT_EQ (Json::FastWriter().write (value),
               "{\"list\":[{\"din\":\"din\"}],\"nested\":{},\"pinStatus\":\"kept\",\"upmId\":\"kept\"}\n");
}

//==============================================================================
TEST_F (ErrorReportTest, UploadCarriesMetadataAndAnArchiveOfTheRealFiles)
{
    plugIn();
    // The order of this list is part of the test: the archive must hold the entries in the same
    // order. The log is 2000 lines of 11 bytes, 22000 bytes in all, and must still go in whole.
    std::vector<std::pair<juce::String, juce::File>> files {
        { "linkora.ini", writeDataFile ("linkora.ini", "[settings]\nlog-level=4\n") },
        { "linkora.dat", writeDataFile ("linkora.dat", "<state><count>3</count></state>\n") },
        { "mine.xml", writeDataFile ("mine.xml", "<config revision=\"1\"/>\n") },
        { "linkora.log", writeDataFile ("linkora.log", juce::String::repeatedString ("a log line\n", 2000)) },
        { "torvane.old.log", writeDataFile ("torvane.old.log", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9\n")) },
    };
    // A time the stored date and time must give back.
    files[1].second.setLastModificationTime (juce::Time (2014, 9, 7, 13, 45, 59));
    options().setStringOption ("config-file", "mine.xml", OptionSource::CommandLine);

    const Json::Value report = upload ({ hardwareFaultErrorNumber, -1, 1 });

    EXPECT_EQ (report["accept"].asString(), "application/json");
    const Json::Value& metadata = report["metadataJson"];
    EXPECT_EQ (metadata["appId"].asString(), "linkora");
    // A sub-code of -1 adds no suffix, so the fault number stands alone here.
    EXPECT_EQ (metadata["errorCode"].asString(), "80");
    EXPECT_TRUE (metadata["error"].isObject() && metadata["error"].empty());
    EXPECT_EQ (metadata["system"]["osName"].asString(), "Linux");
    // These values depend on the machine that runs the test, so only their type is checked.
    for (const char* key : { "osVersion", "linkoraVersion", "locale", "timezone", "defaultWebBrowser" })
        EXPECT_TRUE (metadata["system"][key].isString()) << key;
    EXPECT_EQ (metadata["device"]["serialNumber"].asString(), "TV-TEST-1");
    EXPECT_EQ (metadata["device"]["upmId"].asString(), "upm-7");
    EXPECT_EQ (metadata["userData"]["screenName"].asString(), "ann");
    EXPECT_EQ (metadata["emailHeaders"]["subject"].asString(), "Device: Torvane; Error#: 80");
    EXPECT_EQ (metadata["emailHeaders"]["to"].asString(), "linkora-reports@members.vornnet.example");
    // The sender is the user name that plugIn put on the device as an attribute.
    EXPECT_EQ (metadata["emailHeaders"]["from"].asString(), "ann@example.org");

    // The device's own entries come first, then the files in their fixed order.
    Json::Value expectedNames (Json::arrayValue);
    expectedNames.append ("testFaultLog");
    for (const auto& [name, file] : files)
        expectedNames.append (name.toStdString());
    // Comparing whole arrays catches a missing entry, an extra one and a wrong order at once.
    EXPECT_EQ (report["archiveEntries"], expectedNames);

    // The copy goes beside the data folder, not into it, and so does the script that checkArchive
    // writes next to it.
    const auto archive = dataFolder().getParentDirectory().getChildFile ("uploaded.zip");
    const auto bytes = archiveOf (report);
    ASSERT_TRUE (archive.replaceWithData (bytes.getData(), bytes.getSize()));
    // For linkora.dat this also checks the time set above. Months count from zero in juce::Time,
    // so 9 is October, and its 59 seconds are expected back as 58.
    EXPECT_EQ (checkArchive (archive, files), "ok");
}

TEST_F (ErrorReportTest, FilesPastTheirBoundsAreLeftOutOrGoInAsTheirLatestLines)
{
    plugIn();
    // 2 GiB each, sparse: far past every bound, at no cost on the disk.
    const auto huge = [this] (const juce::String& name, const juce::String& end)
    {
        const auto file = writeDataFile (name, "first line\n");
        // Extending the file leaves a hole that reads as zeros. The cast comes before the shift
        // because 2 << 30 does not fit into a 32-bit int.
        EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), off_t (2) << 30), 0);
        // The stream opens an existing file at its end, so the text lands after the 2 GiB of
        // zeros.
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.writeText (end, false, false, nullptr));
    };
    huge ("linkora.ini", "kiosk=1\n");
    huge ("linkora.dat", "<state/>\n");
    huge ("linkora.log", "a line cut short\nthe latest line\n");
    // This log is below its bound, so it must arrive whole and without the notice of a cut.
    const auto bandLog = writeDataFile ("torvane.log", "a band's line\n");

    const Json::Value report = upload ({ hardwareFaultErrorNumber, -1, 1 });

    // The settings and the state store are of no use cut: they are left out.
    Json::Value expectedNames (Json::arrayValue);
    for (const char* name : { "testFaultLog", "linkora.log", "torvane.log" })
        expectedNames.append (name);
    EXPECT_EQ (report["archiveEntries"], expectedNames);

    const auto bytes = archiveOf (report);
    juce::MemoryInputStream in (bytes, false);
    // The zip reads from the stream, and the stream from the block without copying it, so both
    // must outlive the entries' streams.
    juce::ZipFile zip (in);
    struct Case
    {
        const char* name;
        juce::String text;
    };
    // In the huge log, "a line cut short" follows the zeros without a line break, so it is the
    // tail of a line whose start was cut away. It must be dropped, leaving the notice and the one
    // complete line.
    const Case cases[] = {
        { "linkora.log", VornFileItem::describeCut (FileBounds::reportedLog) + "the latest line\n" },
        { "torvane.log", bandLog.loadFileAsString() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* entry = zip.getEntry (c.name);
        ASSERT_NE (entry, nullptr);
        const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (*entry));
        ASSERT_NE (stream, nullptr);
        EXPECT_EQ (stream->readEntireStreamAsString(), c.text);
    }
}

TEST_F (ErrorReportTest, SecretsTheDeviceOffersNeverReachTheReport)
{
    plugIn();
    const Json::Value report = upload ({ 45, 1, 0 });
    const juce::String metadata = report["metadata"].asString();
    // Without this check the test would pass for metadata that holds no device data at all.
    ASSERT_TRUE (metadata.contains ("din-1"));
    for (const char* secret : secrets)
    {
        EXPECT_FALSE (metadata.contains (secret)) << secret;
        // The program's log is searched too, since a secret written there would be exposed just as
        // well.
        EXPECT_FALSE (readFile (getTestLogFile()).contains (secret)) << secret;
    }
}

TEST_F (ErrorReportTest, DeviceSubjectAndReportWithoutDevice)
{
    plugIn();
    ReportingDevice::subject = "Band fault 7";
    EXPECT_EQ (upload ({ 80, -1, 1 })["metadataJson"]["emailHeaders"]["subject"].asString(), "Band fault 7");

    // Rebuilding the fixture unplugs the device, clears the subject and readies the service for
    // another single upload.
    TearDown();
    SetUp();
    const Json::Value metadata = upload ({ 80, -1, 1 })["metadataJson"];
    // Without a device the two members are absent, not empty, and the sender falls back to the
    // recipient's address.
    EXPECT_FALSE (metadata.isMember ("device"));
    EXPECT_FALSE (metadata.isMember ("userData"));
    EXPECT_EQ (metadata["emailHeaders"]["subject"].asString(), "Device: ; Error#: 80");
    EXPECT_EQ (metadata["emailHeaders"]["from"], metadata["emailHeaders"]["to"]);
}

// With no service to send it to and no local saving, the report goes nowhere: that is a
// failure the caller hears of, never a report taken for sent.
TEST_F (ErrorReportTest, AReportThatCanGoNowhereIsAFailure)
{
    plugIn();
    const auto server = options().getStringOption ("server");
    writeDataFile ("no-reports.json", R"({"sd": {}})");
    options().setStringOption ("server", "no-reports", OptionSource::CommandLine);
    // The reset follows each change of the server option, so that the next lookup goes by the new
    // value.
    WebServices::reset();
    EXPECT_THROW (LinkoraStatePackager ({ 80, -1, 1 }), std::runtime_error);
    options().setStringOption ("server", server, OptionSource::CommandLine);
    WebServices::reset();
    EXPECT_TRUE (reportFolders().isEmpty());
    EXPECT_EQ (service().requests ("error-report-service").size(), 0u);
}

TEST_F (ErrorReportTest, NothingToArchiveSendsTheMetadataAlone)
{
    plugIn();
    // SetUp removed the reportable files, so without the device's entry the archive would be
    // empty, and its part must be missing from the upload.
    ReportingDevice::withEntries = false;
    const Json::Value report = upload ({ -1, -1, 0 });
    EXPECT_EQ (report["parts"], parseJson ("[\"metadata\"]"));
    EXPECT_FALSE (report["metadataJson"].isMember ("errorCode"));
    EXPECT_EQ (report["metadataJson"]["emailHeaders"]["subject"].asString(), "Device: Torvane");
}

TEST_F (ErrorReportTest, SavedLocallyEachReportGetsAFolderOfItsOwn)
{
    options().setBoolOption ("error-report-save-local", true, OptionSource::CommandLine);
    plugIn();
    const auto log = writeDataFile ("linkora.log", "first\n");

    EXPECT_FALSE (LinkoraStatePackager ({ 80, -1, 1 }));
    ASSERT_EQ (reportFolders().size(), 1);
    // Picked while it is the only folder; once there are two, the index no longer tells which came
    // first.
    const auto first = reportFolders()[0];
    const auto firstMetadata = readFile (first.getChildFile ("error-report-metadata.json"));
    const juce::String firstArchive = first.getChildFile ("error-report.zip").loadFileAsString();

    EXPECT_FALSE (LinkoraStatePackager ({ 45, 1, 0 }));
    ASSERT_EQ (reportFolders().size(), 2);
    EXPECT_EQ (readFile (first.getChildFile ("error-report-metadata.json")), firstMetadata);
    EXPECT_EQ (first.getChildFile ("error-report.zip").loadFileAsString(), firstArchive);
    for (const auto& folder : reportFolders())
    {
        SCOPED_TRACE (folder.getFileName().toStdString());
        EXPECT_TRUE (parseJson (readFile (folder.getChildFile ("error-report-metadata.json"))).isObject());
        EXPECT_EQ (checkArchive (folder.getChildFile ("error-report.zip"), { { "linkora.log", log } }), "ok");
        EXPECT_FALSE (readFile (folder.getChildFile ("error-report-metadata.json")).contains (secrets[1]));
    }
    // Neither report left a copy in the data folder itself, and none went to the service.
    EXPECT_FALSE (dataFolder().getChildFile ("error-report.zip").exists());
    EXPECT_EQ (service().requests ("error-report-service").size(), 0u);
}

TEST_F (ErrorReportTest, ASavedReportWhoseFilesCannotBeWrittenIsAFailureAndLeavesNoFolder)
{
    options().setBoolOption ("error-report-save-local", true, OptionSource::CommandLine);
    plugIn();
    // A log that packs to far more than the files may hold: the archive cannot be written whole.
    juce::String noise;
    // Up to 16 hex digits for each of 8192 numbers make about 128 KiB of text. A digit carries
    // four random bits, so packing cannot get it much below 64 KiB, four times the limit set
    // below.
    auto& random = juce::Random::getSystemRandom();
    for (int i = 0; i < 8192; ++i)
        noise << juce::String::toHexString (random.nextInt64());
    writeDataFile ("linkora.log", noise);

    // The process may write no file past 16 KiB (and is not killed for trying), as on a full disk.
    const auto previousAction = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the process raise
    // the soft one again afterwards.
    rlimit small = previous;
    small.rlim_cur = 16384;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    // The exception is caught here so that the limit and the signal action are restored before any
    // expectation is reported; the limit holds for every file this process writes.
    try
    {
        LinkoraStatePackager ({ 80, -1, 1 });
    }
    catch (const std::runtime_error&)
    {
        failed = true;
    }
    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousAction);

    EXPECT_TRUE (failed) << "a report that could not be written passed for a saved one";
    EXPECT_TRUE (reportFolders().isEmpty()) << "half a report was left behind";
}

TEST_F (ErrorReportTest, ReportFolderIsNeverOneThatExists)
{
    // Every name the next seconds can give is taken: nothing is answered, nothing replaced.
    juce::Array<juce::File> taken;
    const auto now = juce::Time::getCurrentTime();
    for (int second = 0; second < 6; ++second)
    {
        const auto name = (now + juce::RelativeTime::seconds (second)).formatted ("Report_%Y-%m-%d_%H%M.%S");
        const auto folder = dataFolder().getChildFile (name);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("error-report.zip").replaceWithText ("earlier"));
        taken.add (folder);
    }
    // The test asks only that no taken folder is answered; a free name or no folder at all would
    // both pass.
    const auto made = makeReportFolder (dataFolder(), 2);
    EXPECT_FALSE (taken.contains (made));
    for (const auto& folder : taken)
        EXPECT_EQ (folder.getChildFile ("error-report.zip").loadFileAsString(), "earlier");

    // A folder that cannot be made at all is answered as none at once.
    const auto notAFolder = writeDataFile ("plain-file", "x");
    // A plain file cannot hold a folder, so no name could succeed, whatever the number or the
    // second.
    EXPECT_EQ (makeReportFolder (notAFolder), juce::File());
}

TEST_F (ErrorReportTest, ATakenReportFolderNameGetsANumberInsteadOfAWaitForTheNextSecond)
{
    // Every plain name of the next 15 seconds is taken, and with it the first numbered ones:
    // only a folder numbered past them can be answered, and a wait for a free second would
    // find none.
    juce::StringArray taken;
    const auto now = juce::Time::getCurrentTime();
    for (int second = 0; second < 15; ++second)
    {
        const auto stem = (now + juce::RelativeTime::seconds (second)).formatted ("Report_%Y-%m-%d_%H%M.%S");
        for (int number = 1; number <= 20; ++number)
        {
            // Number 1 is the bare name, and the numbered ones run from "-2" to "-20". That makes
            // 20 names for each of 15 seconds, 300 folders in all.
            const auto name = number == 1 ? stem : stem + "-" + juce::String (number);
            ASSERT_TRUE (dataFolder().getChildFile (name).createDirectory());
            taken.add (name);
        }
    }
    const auto made = makeReportFolder (dataFolder());
    ASSERT_NE (made, juce::File()) << "no folder, though numbered names were free";
    EXPECT_FALSE (taken.contains (made.getFileName()));
    EXPECT_TRUE (made.isDirectory());
    EXPECT_EQ (made.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The date in the name has dashes of its own, so the number is what follows the last one:
    // "Report_2014-09-07_1345.59-21" splits into the taken name and "21".
    const auto dash = made.getFileName().lastIndexOfChar ('-');
    EXPECT_TRUE (taken.contains (made.getFileName().substring (0, dash))) << made.getFileName() << " is not a taken name with a number";
    EXPECT_EQ (made.getFileName().substring (dash + 1), "21");
}

TEST_F (ErrorReportTest, ConfigurationFileOutsideTheDataFolderIsNotPackaged)
{
    const auto outside = dataFolder().getParentDirectory().getChildFile ("private.txt");
    ASSERT_TRUE (outside.replaceWithText ("not for the report"));
    // The second path goes down into a subfolder before it climbs out, so looking for ".." at the
    // start of the text would miss it.
    const struct { const char* option; } cases[] = { { "../private.txt" }, { "sub/../../private.txt" } };
    for (const auto& c : cases)
    {
        options().setStringOption ("config-file", c.option, OptionSource::CommandLine);
        EXPECT_TRUE (getReportFiles (dataFolder()).empty()) << c.option;
    }
    writeDataFile ("sub/inside.xml", "<config/>");
    options().setStringOption ("config-file", "sub/inside.xml", OptionSource::CommandLine);
    const auto files = getReportFiles (dataFolder());
    ASSERT_EQ (files.size(), 1u);
    // The entry keeps its path relative to the data folder, not just the file name.
    EXPECT_EQ (files[0].first, "sub/inside.xml");
}

//==============================================================================
class BackgroundReporterTest : public ErrorReportTest
{
protected:
    /** Waits until the service has received `count` error reports. */
    bool received (size_t count)
    {
        // Waits for at least the count, so an extra request does not show here; tests that allow
        // no more check the exact number afterwards.
        return waitUntil ([&] { return service().requests ("error-report-service").size() >= count; }, 20000, 20);
    }
};

TEST_F (BackgroundReporterTest, ASecondFaultWhileOneIsReportedStartsNothingAndQuittingCancelsTheUpload)
{
    // The service takes the upload and never answers while the test runs.
    service().setFault ("error-report-service", json ("{\"delay\": 900}"));
    {
        BackgroundReporter reporter;
        ASSERT_TRUE (reporter.startReport (hardwareFaultErrorNumber, -1, true));
        ASSERT_TRUE (received (1));
        EXPECT_FALSE (reporter.startReport (hardwareFaultErrorNumber, -1, true));
        EXPECT_TRUE (reporter.isThreadRunning());
    } // quitting: the reporter stops although the upload is still pending
    // The reporter is gone by now, so the queue can empty within the wait only if its upload was
    // cancelled, as the service holds back the answer.
    EXPECT_TRUE (waitUntil ([] { return HttpThread::getInstance()->getQueueSize() == 0; }, 20000));
    EXPECT_EQ (service().requests ("error-report-service").size(), 1u);
}

TEST_F (BackgroundReporterTest, AnEndedReportLeavesRoomForTheNext)
{
    BackgroundReporter reporter;
    for (size_t report = 1; report <= 2; ++report)
    {
        ASSERT_TRUE (reporter.startReport (hardwareFaultErrorNumber, -1, true));
        ASSERT_TRUE (received (report));
        // The service has the report before the reporter's thread ends, and a start while the
        // thread runs is refused. The next round must therefore wait for the end.
        ASSERT_TRUE (waitUntil ([&] { return ! reporter.isThreadRunning(); }, 20000));
    }
    const auto reports = service().control ("GET", "/_control/error-reports");
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[1]["metadataJson"]["errorCode"].asString(), "80");
}

// No thread to be had: the report is not started, and the next fault's report is sent.
TEST_F (BackgroundReporterTest, AReportWithoutAThreadIsDroppedAndTheNextOneIsSent)
{
    BackgroundReporter reporter;
    // Makes one start of the thread with this name fail, so the name must match the reporter's
    // thread. The second attempt below then starts normally.
    Platform::failThreadStarts ("Background reporter", 1);
    EXPECT_FALSE (reporter.startReport (hardwareFaultErrorNumber, -1, true));
    EXPECT_FALSE (reporter.isThreadRunning());
    ASSERT_TRUE (reporter.startReport (hardwareFaultErrorNumber, -1, true));
    ASSERT_TRUE (received (1));
    ASSERT_TRUE (waitUntil ([&] { return ! reporter.isThreadRunning(); }, 20000));
    EXPECT_EQ (service().requests ("error-report-service").size(), 1u);
}

TEST_F (BackgroundReporterTest, SavedLocallyNothingIsSent)
{
    options().setBoolOption ("error-report-save-local", true, OptionSource::CommandLine);
    BackgroundReporter reporter;
    ASSERT_TRUE (reporter.startReport (hardwareFaultErrorNumber, -1, true));
    // Saving happens on the reporter's thread, so the folder can be counted only after it has
    // ended.
    ASSERT_TRUE (waitUntil ([&] { return ! reporter.isThreadRunning(); }, 20000));
    EXPECT_EQ (reportFolders().size(), 1);
    EXPECT_EQ (service().requests ("error-report-service").size(), 0u);
    // A report saved locally must also free the reporter for the next one. This last report is not
    // waited for; the reporter stops when it goes out of scope, before TearDown.
    EXPECT_TRUE (reporter.startReport (hardwareFaultErrorNumber, -1, true));
}
} // namespace
} // namespace Linkora::Test
