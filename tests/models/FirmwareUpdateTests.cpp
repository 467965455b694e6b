// The firmware update of a device model, end to end: the configuration document downloaded
// from the local member web service (tools/memberservice), the images fetched from it over
// the HTTP worker, and the simulated device installing them. A recording user interface
// answers the update offers and alerts the way a test scripts.

#include "SimulatedDeviceTest.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResultCodes.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "FakeSysfs.h"
#include "devices/AttributeKeys.h"
#include "devices/BootBlockAvailability.h"
#include "devices/DeviceManager.h"
#include "models/BasicDeviceModel.h"
#include "models/DeviceModels.h"
#include "program/ConfigHttpDownload.h"

#include <json/json.h>
#include <deque>
#include <vector>

namespace Linkora::Test
{
// Drives a simulated band through its firmware update by calling a resumable routine again and
// again until it answers routineDone or throws. The tests then compare what the user interface
// recorded, the requests the service received, the log and the band's attributes with the expected
// course. Faults, scripted band commands and prompt answers are set before the routine reaches the
// step they are for. Tests that run several cases unplug the band at the end of a pass and wait
// for its removal, so that the next plugIn starts with no band left over.
class FirmwareUpdateTest : public SimulatedDeviceTest
{
protected:
    /** Runs the model's firmware operation to its end; answers what it threw. */
    Thrown runUpdate (BasicDeviceModel& model, bool& abandoned)
    {
        // An exception from a step leaves the wait at once and comes back as the Thrown result, so
        // the "did not end" failure stands for a timeout alone. ADD_FAILURE records it without
        // leaving the test, whose later checks still run.
        return catchThrown ([&] {
            if (! waitUntil ([&] { return model.firmwareUpdateProtoThread (abandoned, false) == routineDone; }, waitMs, 5, true))
                ADD_FAILURE() << "the firmware update did not end";
        });
    }

    /** Every firmware download the service answered. */
    int firmwareDownloads() { return (int) service().requests ("firmware").size(); }
};

/** A second-generation band on V2.41, which the served document must update to V2.52. */
const char* const requiredBand = "torvanese-healthy";
// Builds a new value on each call, so a test can add attributes of its own without changing what
// the others plug in.
Json::Value requiredBandAttributes()
{
    Json::Value a;
    a["device.firmware.version"] = "V2.41";
    return a;
}

// The undisturbed course: one offer, one download, the new version on the band and no alert.
TEST_F (FirmwareUpdateTest, RequiredUpdateIsOfferedDownloadedCheckedAndInstalled)
{
    downloadConfiguration();
    auto* model = plugIn (requiredBand, requiredBandAttributes());
    ASSERT_NE (model, nullptr);

    // Starts as true, so that the false expected below shows that the routine wrote it.
    bool abandoned = true;
    const auto thrown = runUpdate (*model, abandoned);
    EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_FALSE (abandoned);

    // An assertion rather than an expectation, because the next line indexes the first box.
    ASSERT_EQ (ui.updateBoxes.size(), 1u);
    EXPECT_EQ (ui.updateBoxes[0].kind, UpdateBoxKind::requiredFirmware);
    EXPECT_TRUE (ui.alerts.empty());
    EXPECT_EQ (firmwareDownloads(), 1);
    EXPECT_EQ (model->getFirmwareVersion ("main", -1), "V2.52");
    EXPECT_TRUE (contains (ui.states, MainWindowState::UpdatingFirmware));
    EXPECT_TRUE (contains (ui.states, MainWindowState::FirmwareUpdated));
    ASSERT_FALSE (ui.progress.empty());
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);
    EXPECT_TRUE (logSinceStart().contains ("doDownloads: firmware downloads succeeded"));
    EXPECT_EQ (model->getFirmwareUpdater().getDevice(), nullptr) << "the routine must not keep its own model alive";
}

// The band's clock must go on by the time the installation took on the host, and keep its offset
// and its setting mode.
TEST_F (FirmwareUpdateTest, ClockIsSavedAndRestoredAcrossTheInstallation)
{
    downloadConfiguration();
    auto attributes = requiredBandAttributes();
    // The time is unsigned and the offsets are signed; the checks below read them back with the
    // getters of the same kind.
    attributes["device.clock.time"]["uint"] = 1000;
    attributes["device.clock.gmtOffset"]["sint"] = 3600;
    attributes["device.clock.dstOffset"]["sint"] = 0;
    auto* model = plugIn (requiredBand, attributes);
    ASSERT_NE (model, nullptr);
    // Chosen here rather than left to the default, so that the final check shows the setting
    // outlived the installation.
    model->setClockSetAutomatically (false);

    // The host clock reads 5000 s when the values are saved and 5120 s at the end.
    int hostReads = 0;
    // The first function keeps the real millisecond counter, so waits run as usual. The second
    // answers 5000 on its first read and 5120 on every later one, so the elapsed time is 120 s
    // however often the end is read. It counts in hostReads by reference, which must outlive those
    // reads.
    model->getFirmwareUpdater().setClock ({ [] { return juce::Time::getMillisecondCounter(); },
                                            [&hostReads] { return (juce::int64) (hostReads++ == 0 ? 5000 : 5120); } });
    bool abandoned = false;
    EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);
    // The end of the routine is not taken as the end of the band's last command: the attributes
    // are read once the model is no longer busy.
    ASSERT_TRUE (waitUntil ([&] { return ! model->isBusy(); }, waitMs, 5, true));

    // 1000 saved plus 5120 - 5000 elapsed gives 1120.
    EXPECT_EQ (model->getAttributeAsUInteger (Keys::clockTime, 0), 1120u);
    EXPECT_EQ (model->getAttributeAsSInteger (Keys::clockGmtOffset, 0), 3600);
    EXPECT_FALSE (model->isClockSetAutomatically());
    EXPECT_TRUE (logSinceStart().contains ("UpgradeElapsedTime = 120 seconds"));
}

// Both faults give the same error code, and the sub-code tells a digest that differs from one that
// is missing.
TEST_F (FirmwareUpdateTest, WrongOrMissingDigestIsRetriedOnceSilentlyThenReported)
{
    struct Case
    {
        const char* digestFault;
        int subCode;
    };
    const Case cases[] = { { "wrong", ErrorPair::firmwareDigestMismatch }, { "short", ErrorPair::firmwareDigestMissing } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.digestFault);
        // The counts below are those of one case, 2 downloads and 1 alert, so each pass has to
        // begin with empty records.
        downloadConfigurationWithDigestFault (c.digestFault);
        auto* model = plugIn (requiredBand, requiredBandAttributes());
        ASSERT_NE (model, nullptr);

        bool abandoned = false;
        EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);

        // The first attempt and its silent retry make two downloads; the alert comes after the
        // second failure, not after each.
        EXPECT_EQ (firmwareDownloads(), 2) << "one silent retry";
        ASSERT_EQ (ui.alerts.size(), 1u);
        EXPECT_EQ (ui.alerts[0].kind, FirmwareAlertKind::digestFailed);
        EXPECT_EQ (ui.alerts[0].error.code, ErrorPair::firmwareDigestFailed);
        EXPECT_EQ (ui.alerts[0].error.subCode, c.subCode);
        EXPECT_EQ (model->getFirmwareVersion ("main", -1), "V2.41") << "nothing unchecked is installed";
        // The retry runs under the consent already given, without a second offer.
        EXPECT_EQ (ui.updateBoxes.size(), 1u);

        // The next pass plugs in a band of the same scenario, so this one has to be out of the
        // device list first.
        unplug (pluggedIn.strings.getLast());
        ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
    }
}

// No alert answer is scripted, so the recording interface's default answer is what lets the retry
// go ahead.
TEST_F (FirmwareUpdateTest, FailedDownloadAsksToRetryAndTheRetryInstalls)
{
    Json::Value fault;
    fault["status"] = 404;
    // The fault covers one request: the first download gets the 404 and the second is served
    // normally, which makes the two downloads counted below.
    fault["count"] = 1;
    service().setFault ("firmware", fault);
    downloadConfiguration();
    auto* model = plugIn (requiredBand, requiredBandAttributes());
    ASSERT_NE (model, nullptr);

    bool abandoned = false;
    EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);

    ASSERT_EQ (ui.alerts.size(), 1u);
    EXPECT_EQ (ui.alerts[0].kind, FirmwareAlertKind::downloadFailed);
    EXPECT_EQ (ui.alerts[0].error.code, ErrorPair::firmwareDownloadFailed);
    EXPECT_EQ (ui.alerts[0].error.subCode, 1);
    EXPECT_EQ (firmwareDownloads(), 2);
    EXPECT_EQ (model->getFirmwareVersion ("main", -1), "V2.52");
}

// The alert's other button means giving up; for a required update that also asks the program to
// quit.
TEST_F (FirmwareUpdateTest, DecliningTheRetryOfARequiredUpdateEndsItWithoutAnotherAttempt)
{
    Json::Value fault;
    // There is no count here, so the fault stays in force and a further attempt would show up as a
    // second request.
    fault["status"] = 404;
    service().setFault ("firmware", fault);
    downloadConfiguration();
    auto* model = plugIn (requiredBand, requiredBandAttributes());
    ASSERT_NE (model, nullptr);
    ui.alertAnswers = { ModalResult::otherButton };

    bool abandoned = false;
    EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);

    EXPECT_TRUE (abandoned);
    EXPECT_EQ (ui.quitRequests, 1);
    EXPECT_EQ (ui.alerts.size(), 1u);
    EXPECT_EQ (firmwareDownloads(), 1) << "no attempt after the user declined";
}

// The downloads succeed and the installation fails each time, so the attempts are used up by the
// band and not by the service.
TEST_F (FirmwareUpdateTest, ThreeFailedInstallationsGiveTheDeviceError)
{
    downloadConfiguration();
    Json::Value commands;
    commands["upgrade"]["action"] = "upgrade";
    commands["upgrade"]["fail"] = true;
    auto* model = plugIn (requiredBand, requiredBandAttributes(), commands);
    ASSERT_NE (model, nullptr);

    bool abandoned = false;
    EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);

    EXPECT_EQ (ui.updateBoxes.size(), 1u) << "later attempts start without asking";
    // Each attempt fetches the image again, so the number of downloads equals the number of
    // attempts.
    EXPECT_EQ (firmwareDownloads(), FirmwareUpdateRoutine::maxAttempts);
    int kind = 0, code = 0;
    model->getError (kind, code);
    EXPECT_EQ (kind, ErrorPair::passedOn);
    EXPECT_EQ (code, ErrorPair::firmwareAttemptsExhausted);
    EXPECT_EQ (ui.state, MainWindowState::DeviceError);
    // This text spells out the 3, while the count above uses the constant: a change of maxAttempts
    // may need a change here too.
    EXPECT_TRUE (logSinceStart().contains ("Error 3: Firmware upgrade failed > 3 times"));
}

// A band that stops reporting mid-install and never ends it: the install command's limit ends
// it, and with it the update, on the failure path of an update that cannot be finished (the
// device error 52/3 and the window's device-error state, whose alert says what to do). Neither
// "firmware updated" nor another install that would wait out the same limit again, and the
// band is not used further in this sync (no command after the install overwrites its error).
// The test hands the device a poll from past that limit instead of waiting ten minutes for it.
TEST_F (FirmwareUpdateTest, AnInstallStalledPastItsLimitEndsTheUpdateAsFailed)
{
    downloadConfiguration();
    Json::Value commands;
    // Ten steps of 20 ms would be over in about 200 ms. The stall at the third leaves the command
    // running, which is the state the wait below looks for.
    commands["upgrade"]["action"] = "upgrade";
    commands["upgrade"]["async"] = true;
    commands["upgrade"]["progressSteps"] = 10;
    commands["upgrade"]["progressStepMs"] = 20;
    commands["upgrade"]["stall"] = 3;
    auto* model = plugIn (requiredBand, requiredBandAttributes(), commands);
    ASSERT_NE (model, nullptr);

    bool abandoned = false;
    // Lets the late poll be given once, however often the wait comes round afterwards.
    bool limitPassed = false;
    const auto thrown = catchThrown ([&] {
        const bool ended = waitUntil ([&] {
            // A running command with at least three progress reports is the stalled install;
            // without the count, the late poll could hit an earlier command.
            if (! limitPassed && model->getCommandState() == Device::stateRunning && model->getProgressCount() >= 3)
            {
                // Any moment up to now lies more than upgradeLimitMs before this time, so the
                // limit has passed whenever the install began.
                model->poll (juce::Time::getMillisecondCounter() + Device::upgradeLimitMs + 1);
                limitPassed = true;
            }
            return model->firmwareUpdateProtoThread (abandoned, false) == routineDone;
        }, waitMs, 5, true);
        EXPECT_TRUE (ended) << "the update did not end after its install's limit";
    });
    EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    ASSERT_TRUE (limitPassed) << "the install never stalled";
    EXPECT_TRUE (abandoned) << "the sync went on with a band that stopped answering";

    int kind = 0, code = 0;
    model->getError (kind, code);
    EXPECT_EQ (kind, ErrorPair::passedOn);
    EXPECT_EQ (code, ErrorPair::firmwareAttemptsExhausted);
    EXPECT_EQ (ui.state, MainWindowState::DeviceError);
    EXPECT_FALSE (contains (ui.states, MainWindowState::FirmwareUpdated));
    EXPECT_EQ (firmwareDownloads(), 1) << "a band that stopped answering was given another install";
    EXPECT_EQ (model->getFirmwareVersion ("main", -1), "V2.41");
    EXPECT_EQ (model->getFirmwareUpdater().getDevice(), nullptr);
    ASSERT_TRUE (unplugAndWaitUntilDetached (pluggedIn[pluggedIn.size() - 1], *model));
}

// The routine has to end by an exception here, not by a normal return with abandoned set.
TEST_F (FirmwareUpdateTest, UnpluggingDuringTheDownloadOrTheInstallationEndsWithCode2020)
{
    struct Case
    {
        const char* name;
        bool slowDownload;
        // Zero means that the band does not drop out by itself; the test then unplugs it during
        // the download.
        int dropAfterSteps;
    };
    const Case cases[] = { { "mid-download", true, 0 }, { "mid-install", false, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The delay set for the first case would otherwise slow the second, and its recorded
        // prompts would carry over.
        service().reset();
        ui = RecordingUserInterface();
        if (c.slowDownload)
        {
            Json::Value fault;
            // Holds the image back long enough for the routine to be seen in waitForDownloads.
            fault["delay"] = 3;
            service().setFault ("firmware", fault);
        }
        downloadConfiguration();
        Json::Value commands;
        if (c.dropAfterSteps > 0)
        {
            commands["upgrade"]["action"] = "upgrade";
            commands["upgrade"]["async"] = true;
            commands["upgrade"]["progressSteps"] = 10;
            commands["upgrade"]["progressStepMs"] = 50;
            // With steps of 50 ms the band goes after the third of ten, about 150 ms into the
            // installation.
            commands["upgrade"]["dropAfterSteps"] = c.dropAfterSteps;
        }
        auto* model = plugIn (requiredBand, requiredBandAttributes(), commands);
        ASSERT_NE (model, nullptr);
        // The manager lets go of the band when it is unplugged, but the checks after the exception
        // still read the model. This reference keeps it alive until the end of the pass.
        VornObjectPtr<Device> keep (model);

        bool abandoned = false;
        const auto thrown = catchThrown ([&] {
            waitUntil ([&] {
                // The routine can stay in this state over several passes of the wait, so the list
                // is checked before its last entry is taken.
                if (c.slowDownload && model->getFirmwareUpdater().getState() == FirmwareUpdateRoutine::waitForDownloads
                    && ! pluggedIn.isEmpty())
                {
                    unplug (pluggedIn.strings.getLast());
                }
                return model->firmwareUpdateProtoThread (abandoned, false) == routineDone;
            }, waitMs, 5, true);
        });
        EXPECT_EQ (thrown.kind, Thrown::linkora);
        EXPECT_EQ (thrown.code, ErrorPair::unpluggedDuringUpdate);
        EXPECT_EQ (thrown.subCode, ErrorPair::unpluggedDuringUpdateSubCode);
        EXPECT_EQ (model->getFirmwareUpdater().getDevice(), nullptr);

        unplug (pluggedIn.strings.getLast());
        ASSERT_TRUE (waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true));
        keep = nullptr;
    }
}

// V1.158 lies below 1.159, so the main upgrade is finished only when the band has also been
// restored.
TEST_F (FirmwareUpdateTest, AnOptionalMainUpgradeFrom1158IsCompletedByAFactoryRestore)
{
    downloadConfiguration();
    Json::Value attributes;
    attributes["device.firmware.version"] = "V1.158";
    auto* model = plugIn ("torvane-healthy", attributes);
    ASSERT_NE (model, nullptr);

    bool abandoned = true;
    EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);

    EXPECT_FALSE (abandoned);
    ASSERT_EQ (ui.updateBoxes.size(), 1u);
    EXPECT_EQ (ui.updateBoxes[0].kind, UpdateBoxKind::optionalFirmware);
    EXPECT_EQ (model->getFirmwareVersion ("main", -1), "V1.170");
    const auto log = logSinceStart();
    EXPECT_TRUE (log.contains ("From Version = 1.158"));
    EXPECT_TRUE (log.contains ("Factory Restore completed."));
    // The default of 100 keeps a missing attribute from passing as the expected 0.
    EXPECT_EQ (model->getAttributeAsUInteger (Keys::imprintState, 100), 0u) << "the band was restored";
}

// The offer says that the update restores the band to its factory settings before the user
// answers, where the update needs the restore: a main upgrade of a first-generation band from
// 1.158; a second-generation band's update restores nothing.
TEST_F (FirmwareUpdateTest, TheOfferSaysWhenTheUpdateRestoresTheBand)
{
    const struct
    {
        const char* scenario;
        const char* version;
        int kind;
        bool restores;
    } cases[] = {
        { "torvane-healthy", "V1.158", UpdateBoxKind::optionalFirmware, true },
        { requiredBand, "V2.41", UpdateBoxKind::requiredFirmware, false },
    };
    downloadConfiguration();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scenario);
        Json::Value attributes;
        attributes["device.firmware.version"] = c.version;
        auto* model = plugIn (c.scenario, attributes);
        ASSERT_NE (model, nullptr);
        // The interface's records last across the passes, and the check below expects the one box
        // of this case.
        ui.updateBoxes.clear();
        ui.updateAnswers = { ModalResult::otherButton };  // LATER or QUIT: nothing is installed

        bool abandoned = false;
        EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);
        ASSERT_EQ (ui.updateBoxes.size(), 1u);
        EXPECT_EQ (ui.updateBoxes[0].kind, c.kind);
        EXPECT_EQ (ui.updateBoxes[0].restoresFactorySettings, c.restores);
        // The declined offer leaves the version the band was plugged in with.
        EXPECT_EQ (model->getFirmwareVersion ("main", -1), c.version);
        ASSERT_TRUE (unplugAndWaitUntilDetached (pluggedIn[pluggedIn.size() - 1], *model));
    }
}

TEST_F (FirmwareUpdateTest, AFailedFactoryRestoreIsReportedAsAFailure)
{
    // A first-generation band below 1.159 needs a factory restore after its main upgrade.
    downloadConfiguration();
    Json::Value attributes;
    attributes["device.firmware.version"] = "V1.158";
    Json::Value commands;
    commands["restoreDefaults"]["action"] = "none";
    // The command changes nothing on the band and ends with a result that counts as a failure.
    commands["restoreDefaults"]["result"] = 9;
    auto* model = plugIn ("torvane-healthy", attributes, commands);
    ASSERT_NE (model, nullptr);

    bool abandoned = false;
    EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);

    const auto log = logSinceStart();
    EXPECT_TRUE (log.contains ("Factory Restore will be required to complete main firmware upgrade"));
    EXPECT_FALSE (log.contains ("Factory Restore completed."));
    EXPECT_TRUE (log.contains ("doUpdate: factory restore failed"));
    // The update counts as abandoned although the restore comes after the main upgrade, because
    // the upgrade is not complete without it.
    EXPECT_TRUE (abandoned);
    EXPECT_EQ (ui.state, MainWindowState::DeviceError);
}

TEST_F (FirmwareUpdateTest, ARetriedConfigurationDownloadThatNeverStartsDoesNotHoldTheUpdate)
{
    // The document's download fails and its thread has stopped: no retry ever begins.
    Json::Value fault;
    fault["status"] = 500;
    service().setFault ("config", fault);
    // A new instance has no earlier download whose success or start time could satisfy the wait
    // below.
    ConfigFile::deleteInstance();
    auto* config = ConfigFile::getInstance();
    config->startThread();
    // Not downloading is also true before the thread has begun; the start time shows that an
    // attempt was really made and is over.
    ASSERT_TRUE (waitUntil ([config] { return ! config->isDownloading() && config->getDownloadStartTime() != 0; }, waitMs));
    config->stopThread (5000);
    ASSERT_FALSE (config->wasDownloadSuccessful());
    // The service would now answer a retry, so the stopped thread alone is what keeps one from
    // starting.
    service().reset();

    auto* model = plugIn (requiredBand, requiredBandAttributes());
    ASSERT_NE (model, nullptr);
    juce::uint32 fakeNow = juce::Time::getMillisecondCounter();
    // The millisecond clock stands still until the test moves it, so the wait for the retry cannot
    // run out by itself.
    model->getFirmwareUpdater().setClock ({ [&fakeNow] { return fakeNow; }, [] { return (juce::int64) std::time (nullptr); } });

    ui.updateAnswers = { ModalResult::otherButton };  // declined: nothing is downloaded
    model->getFirmwareUpdater().reset (model, false);
    // Steps the updater directly and stops as soon as it waits for the retry to start, so that the
    // clock can be moved in exactly that state.
    ASSERT_TRUE (waitUntil ([&] {
        model->getFirmwareUpdater().firmwareUpdateRoutine();
        return model->getFirmwareUpdater().getState() == FirmwareUpdateRoutine::waitForConfigRetryStart;
    }, waitMs, 5, true));
    // Moves the clock by exactly the allowed wait: an elapsed time equal to the limit must already
    // be enough.
    fakeNow += FirmwareUpdateRoutine::configRetryStartWaitMs;
    const auto thrown = catchThrown ([&] {
        waitUntil ([&] { return model->getFirmwareUpdater().firmwareUpdateRoutine() == routineDone; }, waitMs, 5, true);
    });
    EXPECT_EQ (thrown.kind, Thrown::nothing);
    EXPECT_EQ (ui.updateBoxes.size(), 1u) << "the update goes on with the document in use";
    EXPECT_TRUE (logSinceStart().contains ("going on with the document in use"));
}

TEST_F (FirmwareUpdateTest, AnUpdateBehindAControllerWithoutBootBlockSupportGivesError70)
{
    // The band's boot-block device below the one controller that cannot serve it.
    FakeSysfs sysfs;
    // Builds a tree with one controller, the root hub of bus 1 on it and the device at port 1 of
    // that hub, which sysfs names 1-1.
    sysfs.pciController ("0000:03:00.0", { 0x104c, 0x8241, 0x1b5b, 0x8040, 0x02 })
        .rootHub (1, "0000:03:00.0", 2)
        .device ("1-1", 0x5c7e, 0x3a91);
    downloadConfiguration();
    auto attributes = requiredBandAttributes();
    attributes["device.bootloader.version-is-unknown"] = true;
    auto* model = plugIn (requiredBand, attributes);
    ASSERT_NE (model, nullptr);
    // Takes the made-up tree instead of the machine's own, so the result does not depend on the
    // host's USB controllers.
    isBootBlockAvailable (*model, sysfs.root().string());
    ASSERT_FALSE (model->m_isBootBlockAvailable);

    bool abandoned = false;
    EXPECT_EQ (runUpdate (*model, abandoned).kind, Thrown::nothing);

    // The error comes before the offer, so there is neither an update box nor a download.
    ASSERT_EQ (ui.errorAlerts.size(), 1u);
    EXPECT_EQ (ui.errorAlerts[0].error.code, ErrorPair::bootBlockUnavailable);
    EXPECT_TRUE (ui.updateBoxes.empty());
    EXPECT_EQ (firmwareDownloads(), 0);
    EXPECT_EQ (model->getFirmwareVersion ("main", -1), "V2.41");
}
} // namespace Linkora::Test
