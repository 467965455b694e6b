// The program's own update, against the local member web service: the offer that its
// configuration document makes, the installer downloaded over the HTTP worker into a
// temporary file, the checks that keep a partial or wrong file from being started, and the
// installer started without a shell. Every test gets a temporary folder of its own, so that a
// file left behind shows.

#include "SimulatedDeviceTest.h"
#include "core/DataFolder.h"
#include "core/ProcessConstants.h"
#include "core/ResumableRoutine.h"
#include "program/SoftwareUpdateRoutine.h"

#include <sys/stat.h>
#include <cstdlib>
#include <regex>

namespace Linkora::Test
{
namespace
{
const char* const configPath = "/vornnet/vornlinkora/config/config.xml";
const char* const installerPath = "/vornnet/vornlinkora/installer/VornNetLinkora-6.6.22.4-setup.run";

/** A band that every record of the served document supports. */
const char* const band = "torvane-healthy";

/** The body of a GET on the service; empty when it failed. */
juce::MemoryBlock fetch (const juce::String& url)
{
    auto request = HttpRequestHandle::make (url, HttpMethod::GET, false);
    request->send();
    return waitForDone (*request) && ! request->hasFailed() ? request->getResponseBody() : juce::MemoryBlock();
}
} // namespace

class SoftwareUpdateTest : public SimulatedDeviceTest
{
protected:
    void SetUp() override
    {
        SimulatedDeviceTest::SetUp();
        static int folderCount = 0;
        tempFolder = getProcessFolder().getChildFile ("tmp-" + juce::String (++folderCount));
        ASSERT_TRUE (tempFolder.createDirectory());
        const char* old = std::getenv ("TMPDIR");
        oldTemp = old != nullptr ? juce::String (old) : juce::String();
        ::setenv ("TMPDIR", tempFolder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        routine.reset();
        getDownloadedInstaller() = juce::File();
        auto* options = Options::getInstance();
        options->setBoolOption ("kiosk", false, OptionSource::CommandLine);
        options->setStringOption ("config-file", "", OptionSource::CommandLine);
        if (oldTemp.isNotEmpty())
            ::setenv ("TMPDIR", oldTemp.toRawUTF8(), 1);
        else
            ::unsetenv ("TMPDIR");
        SimulatedDeviceTest::TearDown();
    }

    /** The service's document offers the update ("optional" or "required"). */
    void offer (const char* kind, const juce::StringArray& installerArguments = {})
    {
        Json::Value settings;
        settings["offerSoftwareUpdate"] = kind;
        settings["installerArguments"] = Json::Value (Json::arrayValue);
        for (const auto& argument : installerArguments)
            settings["installerArguments"].append (argument.toStdString());
        service().control ("POST", "/_control/settings", settings);
    }

    /** Uses the served document with a change of the test's, named by "config-file". */
    void useEditedDocument (const std::function<juce::String (const juce::String&)>& edit)
    {
        const auto text = fetch (service().httpBase + configPath).toString();
        ASSERT_TRUE (text.isNotEmpty());
        juce::File (getAppDataDirectory()).getChildFile ("software-update.xml").replaceWithText (edit (text));
        Options::getInstance()->setStringOption ("config-file", "software-update.xml", OptionSource::CommandLine);
        ConfigFile::deleteInstance();
        ASSERT_TRUE (ConfigFile::getInstance()->wasDownloadSuccessful());
    }

    /** Forgets (and deletes) an installer that an earlier case handed over. */
    void clearInstaller()
    {
        for (const auto& file : tempFiles())
            file.deleteFile();
        getDownloadedInstaller() = juce::File();
    }

    /** Starts a download that the server holds up for a while; answers its file. */
    juce::File startHeldUpDownload()
    {
        offer ("optional");
        downloadConfiguration();
        service().setFault ("software-update", json (R"({"delay": 5, "count": 1})"));
        EXPECT_TRUE (routine->startDownload());
        EXPECT_TRUE (routine->getInstallerFile().existsAsFile());
        return routine->getInstallerFile();
    }

    void setKiosk (bool on) { Options::getInstance()->setBoolOption ("kiosk", on, OptionSource::CommandLine); }
    int runRoutine() { return drive ([this] { return routine->run(); }, waitMs); }
    int installerRequests() { return (int) service().requests ("software-update").size(); }
    juce::Array<juce::File> tempFiles() const { return tempFolder.findChildFiles (juce::File::findFiles, false); }
    juce::MemoryBlock servedInstaller() { return fetch (service().httpBase + installerPath); }

    std::unique_ptr<SoftwareUpdateRoutine> routine = std::make_unique<SoftwareUpdateRoutine>();
    juce::File tempFolder;
    juce::String oldTemp;
};

TEST_F (SoftwareUpdateTest, KioskDownloadsAnOptionalUpdateWithoutAskingAndKeepsRunning)
{
    offer ("optional");
    downloadConfiguration();
    setKiosk (true);

    EXPECT_EQ (runRoutine(), routineDone);

    EXPECT_TRUE (ui.updateBoxes.empty());
    EXPECT_TRUE (ui.deviceAlerts.empty());
    EXPECT_EQ (ui.quitRequests, 0) << "a kiosk keeps running; the installer waits for shutdown";
    EXPECT_EQ (installerRequests(), 1);
    ASSERT_TRUE (isInstallerPending());
    const auto installer = getDownloadedInstaller();
    EXPECT_TRUE (installer.getFileName().endsWith (".VornLinkoraVornNetLinkora-6.6.22.4-setup.run")) << installer.getFileName();
    juce::MemoryBlock body;
    ASSERT_TRUE (installer.loadFileAsData (body));
    EXPECT_EQ (body, servedInstaller());
    EXPECT_TRUE (logSinceStart().contains ("Starting quiet SW update"));

    // The next device does not fetch a second installer while one waits.
    const int before = installerRequests();
    EXPECT_EQ (runRoutine(), routineDone);
    EXPECT_EQ (installerRequests(), before);
}

TEST_F (SoftwareUpdateTest, WithoutADeviceAndNotInAKioskNobodyIsAsked)
{
    offer ("required");
    downloadConfiguration();

    EXPECT_EQ (runRoutine(), routineDone);

    EXPECT_TRUE (ui.updateBoxes.empty());
    EXPECT_EQ (ui.quitRequests, 0);
    EXPECT_EQ (installerRequests(), 0);
    EXPECT_FALSE (isInstallerPending());
}

TEST_F (SoftwareUpdateTest, AConfigurationDownloadUnderWayIsWaitedForOnlyWhenSomebodyWaitsAndNotForEver)
{
    struct Case
    {
        const char* name;
        bool kiosk;
        bool pastTheWait;   // the clock says the download began longer ago than the routine waits
        bool expectWait;
        bool expectInstaller;
    };
    const Case cases[] = {
        { "no device, not a kiosk", false, false, false, false },
        { "kiosk", true, false, true, true },
        { "kiosk, download too slow", true, true, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        offer ("optional");
        downloadConfiguration();
        clearInstaller();
        setKiosk (c.kiosk);
        routine = std::make_unique<SoftwareUpdateRoutine>();
        if (c.pastTheWait)
            routine->setClock ([] { return juce::Time::getMillisecondCounter() + SoftwareUpdateRoutine::configDownloadWaitMs; });

        // A fresh download of the document, held up by the service.
        service().setFault ("config", json (R"({"delay": 2, "count": 1})"));
        auto* config = ConfigFile::getInstance();
        config->startThread();
        ASSERT_TRUE (waitUntil ([config] { return config->isDownloading(); }, waitMs));

        EXPECT_EQ (routine->run(), c.expectWait ? routineWaiting : routineDone);
        EXPECT_EQ (routine->getState(), c.expectWait ? (int) SoftwareUpdateRoutine::waitForConfigDownload : 0);
        EXPECT_EQ (runRoutine(), routineDone);
        EXPECT_EQ (isInstallerPending(), c.expectInstaller);
        ASSERT_TRUE (waitUntil ([config] { return ! config->isThreadRunning(); }, waitMs));
    }
}

TEST_F (SoftwareUpdateTest, TheOfferMatchesTheUpdateAndTheAnswerDecides)
{
    // The current records support the band only on a version it does not have; the new
    // version supports every version.
    const auto unsupported = [] (const juce::String& text)
    {
        return text.replace ("internalVersion=\"*\" preferredVersion=\"V1.170\" helpParam=\"torvane\"",
                             "internalVersion=\"F0.01\" preferredVersion=\"V1.170\" helpParam=\"torvane\"");
    };
    struct Case
    {
        const char* name;
        const char* kind;
        bool deviceUnsupported;
        int answer;
        int expectedBox;
        bool expectDownload;
        int expectedQuits;
    };
    const Case cases[] = {
        { "optional, later", "optional", false, ModalResult::otherButton, UpdateBoxKind::optionalSoftware, false, 0 },
        { "required, quit", "required", false, ModalResult::otherButton, UpdateBoxKind::requiredSoftware, false, 1 },
        { "required, no box", "required", false, ModalResult::noBox, UpdateBoxKind::requiredSoftware, false, 1 },
        // The update is needed for the device: offered as such, and accepting it downloads,
        // hands the installer over and quits so that it can run.
        { "for the device, ok", "optional", true, ModalResult::rightmostButton, UpdateBoxKind::softwareRequiredForDevice, true, 1 },
    };
    ASSERT_NE (plugIn (band, {}), nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        offer (c.kind);
        if (c.deviceUnsupported)
            useEditedDocument (unsupported);
        else
            downloadConfiguration();
        ui = {};
        ui.updateAnswers = { c.answer };
        clearInstaller();

        EXPECT_EQ (runRoutine(), routineDone);

        ASSERT_EQ (ui.updateBoxes.size(), 1u);
        EXPECT_EQ (ui.updateBoxes[0].kind, c.expectedBox);
        // The release notes of the new version come with the offer.
        EXPECT_TRUE (ui.moreInfoTexts[0].contains ("Faster syncs")) << ui.moreInfoTexts[0];
        EXPECT_EQ (ui.quitRequests, c.expectedQuits);
        EXPECT_EQ (installerRequests(), c.expectDownload ? 1 : 0);
        EXPECT_EQ (isInstallerPending(), c.expectDownload);
        EXPECT_EQ (contains (ui.states, MainWindowState::DownloadingSoftware), c.expectDownload);
        EXPECT_EQ (tempFiles().size(), c.expectDownload ? 1 : 0);
        Options::getInstance()->setStringOption ("config-file", "", OptionSource::CommandLine);
    }
}

TEST_F (SoftwareUpdateTest, AFailedDownloadIsReportedAndTryAgainDownloadsAnew)
{
    struct Case
    {
        const char* name;
        int alertAnswer;
        bool expectInstaller;
    };
    const Case cases[] = {
        { "try again", ModalResult::rightmostButton, true },
        { "later", ModalResult::otherButton, false },
    };
    ASSERT_NE (plugIn (band, {}), nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        offer ("optional");
        downloadConfiguration();
        service().setFault ("software-update", json (R"({"status": 500, "count": 1})"));
        ui = {};
        ui.alertAnswers = { c.alertAnswer };
        clearInstaller();

        EXPECT_EQ (runRoutine(), routineDone);

        EXPECT_EQ (ui.deviceAlerts, std::vector<int> { DeviceAlertKind::softwareDownloadFailed });
        EXPECT_EQ (installerRequests(), c.expectInstaller ? 2 : 1);
        EXPECT_EQ (isInstallerPending(), c.expectInstaller);
        // An optional update turned down after the failure does not quit; a finished one does.
        EXPECT_EQ (ui.quitRequests, c.expectInstaller ? 1 : 0);
        // The failed attempt's file is gone; only a handed-over installer stays.
        EXPECT_EQ (tempFiles().size(), c.expectInstaller ? 1 : 0);
    }
}

TEST_F (SoftwareUpdateTest, ARestartDropsTheRunningTransferAndItsFile)
{
    // The first transfer hangs on the server; the restart must not wait for it.
    const auto first = startHeldUpDownload();
    ASSERT_TRUE (routine->startDownload());
    const auto second = routine->getInstallerFile();

    EXPECT_NE (first, second);
    EXPECT_FALSE (first.exists()) << "the dropped transfer's file must go with it";
    ASSERT_TRUE (waitUntil ([this] { return ! routine->isDownloading(); }, waitMs));
    ASSERT_TRUE (routine->finishSoftwareUpdate());
    EXPECT_EQ (getDownloadedInstaller(), second);
    juce::MemoryBlock body;
    ASSERT_TRUE (second.loadFileAsData (body));
    EXPECT_EQ (body, servedInstaller());
    EXPECT_TRUE (logSinceStart().contains ("RESTARTING DOWNLOAD"));
    EXPECT_EQ (tempFiles().size(), 1);
    SoftwareUpdateRoutine::dropUnfinishedDownload();
    EXPECT_TRUE (second.existsAsFile()) << "the installer handed to shutdown is not a download under way";
}

TEST_F (SoftwareUpdateTest, AQuitDuringTheDownloadLeavesNoFileBehind)
{
    const auto file = startHeldUpDownload();

    // Shutdown: the routine's owner lives on, so its file is removed without it.
    SoftwareUpdateRoutine::dropUnfinishedDownload();
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (isInstallerPending());
}

TEST_F (SoftwareUpdateTest, AnInstallerThatIsNotWholeIsNeverHandedOver)
{
    struct Case
    {
        const char* name;
        const char* fault;
        const char* expectedReason;
    };
    const Case cases[] = {
        { "digest differs", R"({"digest": "wrong"})", "the SHA-1 differs" },
        { "cut short, length announced as cut", R"({"body": "truncated"})", "the size differs" },
        { "empty", R"({"body": "empty"})", "the download is empty" },
        { "server error", R"({"status": 404})", "SW update download failed: status 404" },
    };
    setKiosk (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        offer ("optional");
        service().setFault ("software-update", json (c.fault));
        downloadConfiguration();
        logMark = readLog().length();

        EXPECT_EQ (runRoutine(), routineDone);

        EXPECT_FALSE (isInstallerPending());
        EXPECT_EQ (installerRequests(), SoftwareUpdateRoutine::maxQuietFailures) << "retried quietly, but not for ever";
        EXPECT_TRUE (tempFiles().isEmpty()) << "a refused download leaves no file behind";
        EXPECT_TRUE (logSinceStart().contains (c.expectedReason)) << logSinceStart();
        Options::getInstance()->setStringOption ("config-file", "", OptionSource::CommandLine);
    }
}

TEST_F (SoftwareUpdateTest, ARecordThatCouldRunAnythingButAFileItCanCheckIsRefusedUnasked)
{
    // Other hosts are reached through the service as a proxy, so that nothing leaves the
    // machine even when the program fetches what it should not.
    const ScopedEnv proxy ("http_proxy", service().httpBase.toRawUTF8());
    const ScopedEnv direct ("no_proxy", "127.0.0.1,localhost");
    const auto httpPort = service().httpBase.fromLastOccurrenceOf (":", false, false);
    const auto installerAt = [] (const juce::String& base)
    {
        return [base] (const juce::String& text)
        {
            return juce::String (std::regex_replace (text.toStdString(), std::regex (R"(url="https://127\.0\.0\.1:\d+(/vornnet/vornlinkora/installer/))"),
                                                     ("url=\"" + base + "$1").toStdString()));
        };
    };
    const auto marker = tempFolder.getChildFile ("shell-ran");
    struct Case
    {
        const char* name;
        std::function<juce::String (const juce::String&)> edit;
        const char* refusal;   // none: the record is good
    };
    const Case cases[] = {
        { "names a program to run",
          [] (const juce::String& text) { return text.replace ("<installerUrl platform=\"linux\"", "<installerUrl platform=\"linux\" program=\"/bin/sh\""); },
          "SW update installer refused: the record names a program to run ('/bin/sh')" },
        { "gives no SHA-1",
          [] (const juce::String& text) { return juce::String (std::regex_replace (text.toStdString(), std::regex (R"((<installerUrl[^>]*?) sha1="[^"]*")"), "$1")); },
          "SW update installer refused: the record gives no SHA-1" },
        { "plain HTTP from another host", installerAt ("http://members.vornnet.example:" + httpPort),
          "SW update installer refused: 'http://members.vornnet.example:" },
        { "plain HTTP from this machine", installerAt ("http://localhost:" + httpPort), nullptr },
    };
    ASSERT_NE (plugIn (band, {}), nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        // What a shell would make of the arguments: it must never come to that.
        offer ("required", { "-c", "touch " + marker.getFullPathName() });
        useEditedDocument (c.edit);
        ui = {};
        clearInstaller();
        logMark = readLog().length();

        EXPECT_EQ (runRoutine(), routineDone);

        const bool good = c.refusal == nullptr;
        if (! good)
        {
            EXPECT_TRUE (logSinceStart().contains (c.refusal)) << logSinceStart();
        }
        // A refused record is not offered, so a required update cannot quit the program for it.
        EXPECT_EQ (ui.updateBoxes.size(), good ? 1u : 0u);
        EXPECT_EQ (ui.quitRequests, good ? 1 : 0);
        EXPECT_EQ (installerRequests(), good ? 1 : 0);
        EXPECT_EQ (isInstallerPending(), good);
        EXPECT_EQ (tempFiles().size(), good ? 1 : 0);
        if (! good)
        {
            EXPECT_FALSE (SoftwareUpdateRoutine::startPendingInstaller());
        }
        Options::getInstance()->setStringOption ("config-file", "", OptionSource::CommandLine);
    }
    EXPECT_FALSE (marker.exists());
}

TEST_F (SoftwareUpdateTest, TheDownloadedInstallerIsCheckedAndStartedWithItsArgumentsAndNoShell)
{
    const auto marker = tempFolder.getChildFile ("installer-ran");
    // Text that a shell would act on: it must reach the installer as it stands.
    const juce::String argument = "two words; $(touch " + tempFolder.getChildFile ("shell-ran").getFullPathName() + ") & <x>";
    offer ("optional", { marker.getFullPathName(), argument });
    downloadConfiguration();
    setKiosk (true);

    EXPECT_EQ (runRoutine(), routineDone);
    ASSERT_TRUE (isInstallerPending());
    EXPECT_TRUE (logSinceStart().contains ("Downloading SW update"));

    ASSERT_TRUE (SoftwareUpdateRoutine::startPendingInstaller());
    // Runnable by its user, and by nobody else: another local user must not run it either.
    struct stat info {};
    ASSERT_EQ (::lstat (getDownloadedInstaller().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0700u);
    ASSERT_TRUE (waitUntil ([&] { return marker.getSize() > 0; }, waitMs));
    EXPECT_EQ (marker.loadFileAsString(), argument + "\n");
    EXPECT_FALSE (tempFolder.getChildFile ("shell-ran").exists());
    EXPECT_TRUE (logSinceStart().contains ("doSoftwareInstall launched software update installer"));
}

TEST_F (SoftwareUpdateTest, NoInstallerIsStartedWhenNoneIsPendingOrItsFileIsEmpty)
{
    EXPECT_FALSE (SoftwareUpdateRoutine::startPendingInstaller());
    const auto empty = tempFolder.getChildFile ("empty.run");
    ASSERT_TRUE (empty.create());
    getDownloadedInstaller() = empty;
    EXPECT_FALSE (SoftwareUpdateRoutine::startPendingInstaller());
    EXPECT_TRUE (logSinceStart().contains ("doSoftwareInstall no software update"));
}
} // namespace Linkora::Test
