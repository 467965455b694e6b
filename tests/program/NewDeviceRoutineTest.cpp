// The first pass over a new device, driven through the controller with a scripted band: which
// steps run under which options and flags, where the routine waits, what ends it, and what
// becomes of its failures.

#include "ControllerTestSupport.h"
#include "TestBand.h"
#include "core/Exception.h"
#include "core/LinkoraException.h"
#include "core/ProcessConstants.h"
#include "devices/AttributeKeys.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Linkora::Test
{
namespace
{
using Steps = std::vector<std::string>;

/** Every step of a healthy band whose user has no name yet, in order. */
const Steps healthyWalk { "profile", "upload", "firmware", "access token", "erase", "pin", "web checks" };

using Attributes = std::function<void (FakePluginDevice&)>;
using Script = std::function<void (TestBand&)>;
} // namespace

// Drives the first pass through the controller's own passes and compares what the scripted band,
// the log and the recording user interface kept of it. A test plugs in a band with its attributes
// and script, runs passes until the routine ends or waits at a chosen point, and then reads the
// steps the band recorded. Anything that shapes the pass, such as an option, a fault or a slow
// step, has to be in place before the first pass that could meet it. Tests with a case table call
// TearDown and SetUp for each case, because GoogleTest builds the fixture only once per test.
class NewDeviceRoutineTest : public ControllerTest<TestBand>
{
protected:
    void setOption (const char* name, bool value)
    {
        Options::getInstance()->setBoolOption (name, value, OptionSource::CommandLine);
    }

    // Attributes go to plugIn, while the script runs on the band it returns, before the caller
    // makes its next pass. When plugIn gives no band, the script is skipped and null is returned.
    TestBand* plugInBand (const Attributes& attributes = nullptr, const Script& script = nullptr)
    {
        auto* band = plugIn (attributes);
        if (band != nullptr && script)
            script (*band);
        return band;
    }

    /** Passes until the new-device routine has ended (the connection routine has left it). */
    void runFirstPass()
    {
        int passes = 0;
        // One pass is made before the state is looked at, since the connection routine has to be
        // let into runNewDevice first. The counter caps the loop at 200 passes, so a routine that
        // never ends fails the check below instead of hanging the test.
        do
            pass();
        while (controller->getConnectState() == LinkoraController::runNewDevice && ++passes < 200);
        EXPECT_EQ (controller->getNewDeviceRoutine().getState(), 0);
    }

    /** Passes until the new-device routine waits at `point`; false when it never does. */
    bool runUntilWaitingAt (int point)
    {
        for (int i = 0; i < 200; ++i)
        {
            // The state is read only between passes. A point that the routine runs through within
            // one pass is therefore not seen, and a test that wants to stop at a step has to make
            // that step slow.
            pass();
            if (controller->getNewDeviceRoutine().getState() == point)
                return true;
        }
        return false;
    }

    /** True when `lines` appear in the log in this order. */
    bool logHasInOrder (const juce::StringArray& lines) const
    {
        const juce::String log = logText();
        int from = 0;
        for (const auto& line : lines)
        {
            // The search resumes where the last match begins, not behind it, so two pieces of one
            // log line can be listed as separate entries. Text between the entries is ignored.
            from = log.indexOf (from, line);
            if (from < 0)
            {
                // Names the entry that was not found, which the caller's EXPECT_TRUE on the
                // returned false could not show.
                ADD_FAILURE() << "missing, or out of order: " << line;
                return false;
            }
        }
        return true;
    }
};

TEST_F (NewDeviceRoutineTest, AHealthyBandWalksEveryStepAndKeepsItsSecretsOutOfTheLog)
{
    auto* band = plugInBand();
    runFirstPass();

    EXPECT_EQ (band->steps, healthyWalk);
    EXPECT_TRUE (logHasInOrder ({ "Calling processNewDevice()",
                                  "device state is ready, sn 'TV-TEST-1', version -1 (",
                                  ", bootloader version 0.0 (unknown)",
                                  "Starting web ping...",
                                  "Web ping timed out after 5000ms",
                                  "Web ping: request response code = 0",
                                  "Web ping on new device failed",
                                  "Setting clock from host",
                                  "Back from processNewDevice()" }));
    // The ping gets no answer, yet the walk above is complete: a failed web ping is logged and
    // does not end the pass.
    EXPECT_FALSE (controller->didWebPingSucceed());
    EXPECT_EQ (ui.newDevices, 1);
    // The parentheses around the vector are needed: the preprocessor would otherwise take the
    // commas between the braces as separators of macro arguments.
    EXPECT_EQ (ui.states, (std::vector<MainWindowState> { MainWindowState::NoDevice, MainWindowState::PreparingDevice,
                                                          MainWindowState::DeviceReady }));
    EXPECT_EQ (ui.bodyUpdates, 1);
    EXPECT_TRUE (ui.reports.empty());
    EXPECT_FALSE (logText().contains ("K7QZ")) << "the PIN stays out of the log";
    EXPECT_EQ (band->getReferenceCount(), 2) << "the routine lets its reference go when it ends";
}

TEST_F (NewDeviceRoutineTest, OptionsAndFailuresChooseTheSteps)
{
    struct Case
    {
        const char* what;
        // The map is ordered by pointer and not by text, which is enough because the loop only
        // walks through it. Finding an entry by its name would need a string key.
        std::map<const char*, bool> options;
        Attributes attributes;
        Script script;
        Steps steps;
        bool settled;  // ended with the main window's body brought up to date
    };
    // Each row is the healthy walk with its difference. Switching off the workouts sync removes
    // both "upload" and "erase", so workouts that were not sent stay on the band. A failed upload
    // removes "firmware", "erase", "pin" and "web checks" but leaves "access token", and settled
    // is false although that last step succeeded.
    const Case cases[] = {
        { "no workouts sync: nothing uploaded, nothing erased", { { "disable-workouts-sync", true } }, nullptr, nullptr,
          { "profile", "firmware", "access token", "pin", "web checks" }, true },
        { "no firmware update", { { "disable-firmware-update", true } }, nullptr, nullptr,
          { "profile", "upload", "access token", "erase", "pin", "web checks" }, true },
        { "upload failed on the web: no firmware, nothing erased, and the pass ends failed though the token step went well",
          {}, nullptr, [] (TestBand& b) { b.failingStep = "upload"; }, { "profile", "upload", "access token" }, false },
        { "stale desktop data", {}, nullptr, [] (TestBand& b) { b.desktopDataCurrent = false; },
          { "desktop data", "profile", "upload", "firmware", "access token", "erase", "pin", "web checks" }, true },
        { "desktop data flagged invalid", {},
          [] (FakePluginDevice& d) { d.setAttributeFromBoolean (Keys::desktopDataValid, false, VornAccess_All); }, nullptr,
          { "desktop data", "profile", "upload", "firmware", "access token", "erase", "pin", "web checks" }, true },
        { "erase failed: the window settles without a PIN", {}, nullptr, [] (TestBand& b) { b.failingStep = "erase"; },
          { "profile", "upload", "firmware", "access token", "erase" }, false },
        { "a named user: no web checks", {},
          [] (FakePluginDevice& d) { d.setAttributeFromText ("athlete.1.screenName", "Ada", VornAccess_All); }, nullptr,
          { "profile", "upload", "firmware", "access token", "erase", "pin" }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Gives each case a new controller, user interface record and band, so that steps and body
        // updates count from zero. Options are set after SetUp and before the band is plugged in,
        // so the pass sees them from its start.
        TearDown();
        SetUp();
        for (const auto& [name, value] : c.options)
            setOption (name, value);
        auto* band = plugInBand (c.attributes, c.script);

        runFirstPass();
        EXPECT_EQ (band->steps, c.steps);
        // The window reaches DeviceReady in the failed cases too, so this state does not tell
        // success from failure. The body update count does: 1 for a settled pass and 0 for a
        // failed one.
        EXPECT_EQ (ui.state, MainWindowState::DeviceReady);
        EXPECT_EQ (ui.bodyUpdates, c.settled ? 1 : 0);
    }
}

TEST_F (NewDeviceRoutineTest, AnUploadForANamedUserOpensTheMemberSite)
{
    plugInBand ([] (FakePluginDevice& d) { d.setAttributeFromText ("athlete.1.userName", "ada", VornAccess_All); });
    runFirstPass();
    EXPECT_TRUE (ui.webPageOpened);
    // The launch fetches the one-time token on the timer and opens the page with it.
    EXPECT_TRUE (pumpUntil ([&] { return controller->hasPendingSitRep() || ! ui.reports.empty(); }))
        << "the band has no token: the failed launch is reported";
}

TEST_F (NewDeviceRoutineTest, ALaunchWaitsForThePinThePassIsFetching)
{
    auto* band = plugInBand (nullptr, [] (TestBand& b) {
        // Keeps the PIN step open for a number of passes, so that the launch below arrives while
        // the routine is still waiting at fetchPin. With a quick step there would be no overlap to
        // test.
        b.slowStep = "pin";
        b.passes = 20;
    });
    ASSERT_TRUE (runUntilWaitingAt (NewDeviceRoutine::fetchPin));

    controller->launchUrlWithToken();
    // The controller's timer finishes the pass meanwhile; the launch then goes on to the token,
    // which this band does not have.
    ASSERT_TRUE (pumpUntil ([&] {
        // Both conditions are needed. The launch may report its failure before the pass has ended,
        // and the count of "pin" steps is final only when the routine is back at state 0.
        return (controller->hasPendingSitRep() || ! ui.reports.empty()) && controller->getNewDeviceRoutine().getState() == 0;
    }));
    EXPECT_EQ (std::count (band->steps.begin(), band->steps.end(), "pin"), 1) << "one caller of the PIN routine at a time";
}

TEST_F (NewDeviceRoutineTest, APendingInstallerEndsThePassBeforeTheDesktopData)
{
    struct Case
    {
        const char* what;
        const char* skippingOption;  // nullptr: the program's own update runs
        bool desktopDataRebuilt;
    };
    const Case cases[] = {
        { "update checked", nullptr, false },
        { "kiosk", "kiosk", true },
        { "switched off", "disable-software-update", true },
    };
    // The installer is a real file with content, created once and shared by the cases; only the
    // reference to it is set and cleared for each.
    const juce::File installer = dataHome.getDataFolder().getChildFile ("installer.run");
    ASSERT_TRUE (installer.replaceWithText ("#!/bin/sh\n"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        // Set explicitly so that the first case runs the program's own update whatever value SetUp
        // left. The third case then turns the same option on again.
        setOption ("disable-software-update", false);
        if (c.skippingOption != nullptr)
            setOption (c.skippingOption, true);
        getDownloadedInstaller() = installer;
        // Outdated desktop data makes its rebuild the first step of a pass that goes on. An empty
        // step list therefore means that the pass ended before it, and a list starting with
        // "desktop data" that it went past the installer check.
        auto* band = plugInBand (nullptr, [] (TestBand& b) { b.desktopDataCurrent = false; });

        runFirstPass();
        // The pending installer is shared state outside the fixture's band, so it is cleared
        // before the checks and does not reach the next case or a later test.
        getDownloadedInstaller() = juce::File();
        // The test for an empty list comes first because front() on an empty vector is undefined.
        // For the first case both sides are false here, and the next line confirms that no step
        // ran at all.
        EXPECT_EQ (! band->steps.empty() && band->steps.front() == "desktop data", c.desktopDataRebuilt);
        EXPECT_EQ (band->steps.empty(), ! c.desktopDataRebuilt);
    }
}

TEST_F (NewDeviceRoutineTest, ABandInItsBootBlockIsUpdatedAndWaitedForBeforeTheRest)
{
    auto* band = plugInBand ([] (FakePluginDevice& d) { d.setAttributeFromBoolean (Keys::inBootBlock, true, VornAccess_All); });
    // Plays the band coming back after the forced update: it has left the boot block, but its
    // attributes are not valid yet. Without the second change the routine would have nothing to
    // wait for at waitForValidAttributes.
    band->afterFirmware = [band] {
        band->setAttributeFromBoolean (Keys::inBootBlock, false);
        band->setAttributeFromBoolean (Keys::attributesValid, false);
    };

    ASSERT_TRUE (runUntilWaitingAt (NewDeviceRoutine::waitForValidAttributes));
    // Further passes must neither move the routine on nor run a step while the attributes stay
    // invalid; only the change made further down releases it.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (pass(), routineCalleeRunning);
    EXPECT_EQ (controller->getNewDeviceRoutine().getState(), NewDeviceRoutine::waitForValidAttributes);
    EXPECT_EQ (band->steps, Steps { "forced firmware" });
    EXPECT_TRUE (logHasInOrder ({ " in bootblock mode, bootloader version",
                                  "Device is in boot block.  Skipping serial number check",
                                  "and forcing firmware update." }));

    band->setAttributeFromBoolean (Keys::attributesValid, true);
    runFirstPass();
    // The forced update counts as this pass's firmware update.
    EXPECT_EQ (band->steps, (Steps { "forced firmware", "profile", "upload", "access token", "erase", "pin", "web checks" }));
    EXPECT_EQ (ui.state, MainWindowState::DeviceReady);
}

TEST_F (NewDeviceRoutineTest, TheBandGetsItsTimeOutsOnceReadyBeforeItsBootBlockUpdate)
{
    Options::getInstance()->setIntOption ("tvse-reset-timeout", 9000, OptionSource::CommandLine);
    auto* band = plugInBand ([] (FakePluginDevice& d) { d.setAttributeFromBoolean (Keys::inBootBlock, true, VornAccess_All); });
    runFirstPass();
    // Options is one shared instance, so the value is put back as soon as the pass is over, before
    // any check.
    Options::getInstance()->setIntOption ("tvse-reset-timeout", 0, OptionSource::CommandLine);

    EXPECT_EQ (band->timeoutConfigurations, 1);
    // Compares the steps the band had recorded when it was given its time-outs. An empty list
    // proves that the configuration came before the forced update, which would be the first entry.
    EXPECT_EQ (band->timeoutsConfiguredAfter, Steps {}) << "before the forced firmware update";
    EXPECT_EQ (band->resetTimeout, 9000);
}

TEST_F (NewDeviceRoutineTest, AnAbandonedBootBlockUpdateEndsThePass)
{
    plugInBand ([] (FakePluginDevice& d) { d.setAttributeFromBoolean (Keys::inBootBlock, true, VornAccess_All); },
                [] (TestBand& b) { b.firmwareAbandoned = true; });
    runFirstPass();
    EXPECT_EQ (lastCreated->steps, Steps { "forced firmware" });
    EXPECT_TRUE (logText().contains ("Exiting boot block upgrade due to aborted or device detached"));
    // Unlike a failed erase, which still settles the window, an abandoned boot block update leaves
    // it short of DeviceReady.
    EXPECT_NE (ui.state, MainWindowState::DeviceReady);
}

TEST_F (NewDeviceRoutineTest, FailuresEndThePassAndReachTheUser)
{
    // Each row follows one failure from the band to the user: the log lines in order, the window
    // state left behind, and the report that the next steady pass hands over. A null text means
    // that the report's wording is not compared.
    struct Case
    {
        const char* what;
        Attributes attributes;
        Script script;
        juce::StringArray logged;
        MainWindowState windowAfter;
        int realm;  // of the report shown; 0: none
        LinkoraError error;
        const char* text;
    };
    const Case cases[] = {
        { "no serial number", [] (FakePluginDevice& d) { d.setAttributeFromText (Keys::serialNumber, "", VornAccess_All); },
          nullptr,
          { "Torvane device did not have a serial number", "processNewDevice caught LinkoraException",
            "connectRoutine caught LinkoraError code=23, subcode=1, error='no serial number'" },
          MainWindowState::DeviceReady, SitRep::realmDeviceFlow, { 23, 1 }, "no serial number" },
        { "a fault that blocks uploads", nullptr,
          [] (TestBand& b) {
              // The fault number travels on as the subcode: 6 gives "hardware fault: 6" in the log
              // and code 80, subcode 6 in the report. Blocking uploads is what turns the fault
              // into an exception that ends the pass.
              b.hardwareFault = 6;
              b.faultBlocksUpload = true;
          },
          { "hardware fault: 6", "Torvane device indicates fault preventing workout upload",
            "connectRoutine caught LinkoraError code=80, subcode=6, error='hardware fault'" },
          MainWindowState::DeviceReady, SitRep::realmDeviceFlow, { 80, 6 }, "hardware fault" },
        { "web failure", nullptr,
          [] (TestBand& b) {
              b.throwingStep = "upload";
              // Status 500 and service 3 come back in the connection routine's log line. The
              // exception is thrown as a pointer, so only a handler for the pointer type catches
              // it.
              b.thrower = [] { throw new WebException { 500, 3, 9 }; };
          },
          { "processNewDevice caught WebException", "connectRoutine caught Web Exception, Service ID = 3, Status Code = 500" },
          MainWindowState::DeviceReady, SitRep::realmWeb, {}, nullptr },
        { "an upload that failed without an exception, a token step that went well after it", nullptr,
          [] (TestBand& b) { b.failingStep = "upload"; },
          { "connectRoutine caught Web Exception, Service ID = 0, Status Code = 0" }, MainWindowState::DeviceReady,
          SitRep::realmWeb, {}, nullptr },
        { "a failure the controller answers itself", nullptr,
          [] (TestBand& b) {
              b.throwingStep = "upload";
              // This error pair is logged as code 52 and passed on, but yields no report, and the
              // window stays at PreparingDevice.
              b.thrower = [] { throw new LinkoraException (ErrorPair::passedOn, 2, "passed on"); };
          },
          { "processNewDevice caught LinkoraException", "rethrowing LinkoraException",
            "connectRoutine caught LinkoraError code=52, subcode=2, error='passed on'" },
          MainWindowState::PreparingDevice, 0, {}, nullptr },
        { "plain failure", nullptr,
          [] (TestBand& b) {
              b.throwingStep = "access token";
              // Thrown by value, unlike the two failures above, so it takes a different handler
              // and ends up as a general exception with its text kept for the report.
              b.thrower = [] { throw Exception ("token store broken"); };
          },
          { "connectRoutine caught General Exception" }, MainWindowState::DeviceReady, SitRep::realmDeviceFlow, {}, "token store broken" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        auto* band = plugInBand (c.attributes, c.script);

        // Runs until the connection routine has reached countDevices, not merely left
        // runNewDevice, because the window and the report depend on its handling of the failure.
        // The assertion after the loop catches a run that used up its 200 passes.
        for (int i = 0; i < 200 && controller->getConnectState() != LinkoraController::countDevices; ++i)
            pass();
        ASSERT_EQ (controller->getConnectState(), LinkoraController::countDevices);
        EXPECT_EQ (controller->getNewDeviceRoutine().getState(), 0);
        EXPECT_EQ (band->getReferenceCount(), 2) << "the routine lets its reference go when it fails";
        EXPECT_EQ (ui.state, c.windowAfter);
        EXPECT_TRUE (logHasInOrder (c.logged));

        pass();  // the steady state hands a pending report over
        if (c.realm == 0)
        {
            EXPECT_TRUE (ui.reports.empty());
            continue;
        }
        // Has to be an assertion: front() below needs an entry. A failure here leaves the whole
        // test, so the remaining cases do not run.
        ASSERT_EQ (ui.reports.size(), 1u);
        const auto& report = ui.reports.front();
        EXPECT_EQ (report.realm, c.realm);
        EXPECT_EQ (report.errorNumber, c.error.code);
        EXPECT_EQ (report.errorSubCode, c.error.subCode);
        if (c.text != nullptr)
        {
            EXPECT_EQ (report.text, c.text);
        }
    }
}

TEST_F (NewDeviceRoutineTest, AFaultThatLetsUploadsThroughIsShownAndThePassGoesOn)
{
    auto* band = plugInBand (nullptr, [] (TestBand& b) {
        // The counterpart of the blocking fault above: as a background fault, number 3 raises an
        // alert with subcode 3 at once, and all the healthy steps still follow.
        b.hardwareFault = 3;
        b.backgroundFault = true;
    });
    runFirstPass();
    ASSERT_EQ (ui.errorAlerts.size(), 1u);
    EXPECT_EQ (ui.errorAlerts.front().code, ErrorPair::hardwareFault);
    EXPECT_EQ (ui.errorAlerts.front().subCode, 3);
    EXPECT_EQ (band->steps, healthyWalk);
    EXPECT_TRUE (logHasInOrder ({ "reporting bg hw fault", "hardware fault: 3" }));
}

TEST_F (NewDeviceRoutineTest, ABandThatNeverGetsReadyIsWaitedForUntilUnpluggedOrInError)
{
    const Attributes attaching = [] (FakePluginDevice& d) { d.setAttributeFromText (Keys::deviceState, "attaching", VornAccess_All); };

    auto* unplugged = plugInBand (attaching);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (pass(), routineCalleeRunning);
    EXPECT_EQ (controller->getNewDeviceRoutine().getState(), NewDeviceRoutine::waitForReady);
    unplug (unplugged);
    runFirstPass();
    EXPECT_TRUE (unplugged->steps.empty());
    // Checked before the second band is plugged in, since both share one log and the second band
    // does write a "device state is" line.
    EXPECT_FALSE (logText().contains ("device state is"));

    auto* failing = plugInBand (attaching);
    ASSERT_TRUE (runUntilWaitingAt (NewDeviceRoutine::waitForReady));
    failing->setCommandState (Device::stateError);
    // Driven directly: the controller holds its own passes while it shows the device error.
    for (int i = 0; i < 200 && controller->getNewDeviceRoutine().run() != routineDone; ++i) {}
    // The logged state is still "attaching", which shows that the error state ended the wait and
    // not a band that became ready.
    EXPECT_TRUE (logText().contains ("device state is attaching"));
    EXPECT_FALSE (failing->steps.empty()) << "a device in error goes on";
}

TEST_F (NewDeviceRoutineTest, UnpluggingDuringAStepEndsThePassThere)
{
    struct Case
    {
        const char* step;
        int waitPoint;
    };
    // Pairs the name under which the band records a step with the routine's wait point for it.
    const Case cases[] = {
        { "desktop data", NewDeviceRoutine::rebuildDesktopData }, { "profile", NewDeviceRoutine::syncProfile },
        { "upload", NewDeviceRoutine::uploadWorkouts },           { "firmware", NewDeviceRoutine::firmwareUpdate },
        { "access token", NewDeviceRoutine::checkAccessToken },   { "erase", NewDeviceRoutine::eraseWorkouts },
        { "pin", NewDeviceRoutine::fetchPin },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        TearDown();
        SetUp();
        auto* band = plugInBand (nullptr, [&] (TestBand& b) {
            // Makes the rebuild part of every case, so that the "desktop data" row can reach its
            // wait point; in the other rows it is simply an earlier step.
            b.desktopDataCurrent = false;
            b.slowStep = c.step;
            // More than the 200 passes allowed for reaching the wait point and the 200 for ending
            // the pass together, so the slow step cannot finish by itself and only the unplugging
            // ends it.
            b.passes = 1000;
        });
        ASSERT_TRUE (runUntilWaitingAt (c.waitPoint));
        // The band records a step when it ends, so the slow one is still missing here. For
        // "upload" the copy holds "desktop data" and "profile", and the line below adds "upload"
        // as the last step allowed.
        Steps expected = band->steps;
        expected.push_back (c.step);  // the step notices the device going and ends
        const auto statesBefore = ui.states.size();

        unplug (band);
        runFirstPass();
        EXPECT_EQ (band->steps, expected) << "nothing more runs on a device that went";
        EXPECT_EQ (ui.states.size(), statesBefore) << "the window is left to the device count";
    }
}

TEST_F (NewDeviceRoutineTest, AQueuedBoxIsShownOnceTheWindowIsFreeForIt)
{
    struct Case
    {
        const char* what;
        UserInterface::PendingModalBox box;
        int shown;
        bool showNowAfter;
        bool timerStarted;
    };
    auto box = [] (bool ready, int items, bool otherBoxOpen, bool showNow) {
        UserInterface::PendingModalBox b;
        b.queued = true;
        b.ready = ready;
        b.itemCount = items;
        b.otherBoxOpen = otherBoxOpen;
        b.showNow = showNow;
        return b;
    };
    // The last two rows belong together. A box that could be shown is first only marked with
    // showNow and given a timer; with the mark set it is shown, the mark is cleared and no timer
    // follows. A box that is not ready or is blocked by another gets a timer without the mark, and
    // one without items gets neither.
    const Case cases[] = {
        { "none queued", {}, 0, false, false },
        { "not ready", box (false, 2, false, false), 0, false, true },
        { "another box open", box (true, 2, true, false), 0, false, true },
        { "nothing to show", box (true, 0, false, false), 0, false, false },
        { "first look: shown on the next tick", box (true, 2, false, false), 0, true, true },
        { "asked to show now", box (true, 2, false, true), 1, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        // The box has to be queued after SetUp and before the first pass, as the routine looks at
        // it during the pass.
        ui.pendingBox = c.box;
        plugInBand();
        runFirstPass();
        EXPECT_EQ (ui.pendingBoxesShown, c.shown);
        EXPECT_EQ (ui.pendingBox.showNow, c.showNowAfter);
        // The record holds the delay of each timer started, so this checks the number of timers
        // and their interval together.
        EXPECT_EQ (ui.pendingBoxTimers, c.timerStarted ? std::vector<int> { NewDeviceRoutine::pendingBoxRetryMs } : std::vector<int>());
    }
}
} // namespace Linkora::Test
