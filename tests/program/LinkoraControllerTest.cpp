// The controller's connection routine, browser launch and failure handling, driven pass by
// pass with scripted devices in the device list and a user interface that records.

#include "ControllerTestSupport.h"
#include "core/LinkoraException.h"
#include "core/ResumableRoutine.h"
#include "models/BasicDeviceModel.h"
#include "models/Wristband.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace Linkora::Test
{
namespace
{
/** A wristband whose web routines answer what the test scripts. */
class ScriptedDevice : public BasicDeviceModel
{
public:
    explicit ScriptedDevice (VornDevice_I* device) : BasicDeviceModel (device, "Torvane", "device_name_torvane_png") {}

    /** Waits `pinPasses` calls, then gives `pinToGive` (or throws what `pinFailure` throws). */
    int getPinProtoThread (int, bool& success, juce::String& pin) override
    {
        ++pinCalls;
        if (webCheckOpen && ! callFromWebCheck)
            ++pinCallsBesideWebCheck;
        if (pinPassesDone == 0)
            ++pinFetches;
        if (pinPassesDone++ < pinPasses)
            return routineWaiting;
        pinPassesDone = 0;
        if (pinFailure)
            pinFailure();
        pin = pinToGive;
        success = pin.isNotEmpty();
        return routineDone;
    }

    /** Waits `tokenPasses` calls, then gives a token made from the PIN (none with
        `noToken`, or throws what `tokenFailure` throws). */
    int generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success) override
    {
        ++tokenCalls;
        if (tokenPassesDone++ < tokenPasses)
            return routineWaiting;
        tokenPassesDone = 0;
        ++tokenFetches;
        if (tokenFailure)
            tokenFailure();
        token = noToken ? juce::String() : "token-for-" + pin;
        success = token.isNotEmpty();
        return routineDone;
    }

    /** Records the token; answers whether a browser started (`browserStarts`). */
    bool launchSetupPage (const juce::String& token) override
    {
        launched.add (token);
        return browserStarts;
    }
    void startWebChecks() override { ++webChecksStarted; }

    int syncProfileProtoThread (bool& failed) override
    {
        ++profileSyncs;
        failed = false;
        if (auto fail = std::exchange (profileFailure, nullptr))
            fail();
        return routineDone;
    }

    /** With `checksWeb`, a web check that drives the PIN routine, as a sport device's does. */
    bool isWebCheckDue() override { return checksWeb; }
    int checkWebForChangesProtoThread (juce::String& pin, bool& changed) override
    {
        webCheckOpen = true;
        callFromWebCheck = true;
        const int result = getPinProtoThread (1, changed, pin);
        callFromWebCheck = false;
        webCheckOpen = result != routineDone;
        return result;
    }

    /** Leaves every change pending: the web refused them. */
    int setUserInfoProtoThread (juce::NamedValueSet& pending) override
    {
        ++userInfoSends;
        userInfoSent.clear();
        for (const auto& change : pending)
            userInfoSent.add (change.name.toString());
        userInfoSent.sort (false);
        return routineDone;
    }

    int restoreDefaults (bool& success) override
    {
        success = true;
        return routineDone;
    }

    int escapeHatchProtoThread (bool&, bool&) override { throw std::runtime_error ("restore failed"); }

    int pinPasses = 0, pinPassesDone = 0, pinCalls = 0, pinFetches = 0;
    bool checksWeb = false, webCheckOpen = false, callFromWebCheck = false;
    int pinCallsBesideWebCheck = 0;
    juce::String pinToGive = "K7QZ";
    std::function<void()> pinFailure;
    int tokenPasses = 0, tokenPassesDone = 0, tokenCalls = 0, tokenFetches = 0;
    bool noToken = false;
    std::function<void()> tokenFailure;
    juce::StringArray launched;
    bool browserStarts = true;
    int webChecksStarted = 0;
    int profileSyncs = 0;
    std::function<void()> profileFailure;
    int userInfoSends = 0;
    juce::StringArray userInfoSent;
};

} // namespace

class LinkoraControllerTest : public ControllerTest<ScriptedDevice>
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The device's first pass is the controller's business here, not its firmware.
        Options::getInstance()->setBoolOption ("disable-firmware-update", true, OptionSource::CommandLine);
    }

    /** One wristband attached and taken up by the new-device routine, which leaves it
        without a PIN; the counters start afresh. */
    ScriptedDevice* deviceInSteadyState()
    {
        auto* device = plugIn();
        device->pinToGive = {};
        for (int i = 0; i < 100 && controller->getConnectState() != LinkoraController::steadyState; ++i)
            EXPECT_NE (pass(), routineDone);
        EXPECT_EQ (controller->getConnectState(), LinkoraController::steadyState);
        device->pinToGive = "K7QZ";
        device->pinCalls = device->pinFetches = device->profileSyncs = 0;
        return device;
    }
};

// The first pass shows the waiting window and starts the configuration download: it runs
// as the next message, not a timer tick after the start (the timer is stopped here, so only
// that message can run it).
TEST_F (LinkoraControllerTest, TheRoutinesFirstPassNeedsNoTimerTick)
{
    controller->startRoutine();
    static_cast<juce::Timer*> (controller)->stopTimer();
    EXPECT_TRUE (pumpUntil ([this] { return ui.state == MainWindowState::NoDevice; }, 2000));
    EXPECT_TRUE (logText().contains ("waiting for device"));
}

// Waiting for a device is the program at rest: no tick wakes it, and what can end the wait
// runs the routine itself (the device list's change message, or the user's restore request).
TEST_F (LinkoraControllerTest, WaitingForADeviceTheRoutineRestsUntilARestoreRequestWakesIt)
{
    auto* ticks = static_cast<juce::Timer*> (controller);
    controller->startRoutine();
    ASSERT_TRUE (pumpUntil ([this] { return controller->getConnectState() == LinkoraController::waitForDevice; }, 2000));
    EXPECT_FALSE (ticks->isTimerRunning());

    int boxes = 0;
    ui.escapeHatchBox = [&] {
        ++boxes;
        return ModalResult::otherButton;  // the user cancels
    };
    controller->requestEscapeHatch();
    EXPECT_TRUE (pumpUntil ([&] { return boxes == 1 && logText().contains ("escape-hatch cancelled"); }));
    // Back at the wait, it rests again.
    EXPECT_EQ (controller->getConnectState(), LinkoraController::waitForDevice);
    EXPECT_FALSE (ticks->isTimerRunning());
}

// Once a device has come and gone the program waits for the next one at rest too: the ticks
// that served the device stop, and the next device's change message runs the routine.
TEST_F (LinkoraControllerTest, AfterADeviceWentTheRoutineRestsUntilTheNextOneComes)
{
    auto* ticks = static_cast<juce::Timer*> (controller);
    // As the program does at its start: the device list's changes run the routine.
    manager->addChangeListener (controller);
    controller->startRoutine();
    auto* first = plugIn();
    ASSERT_TRUE (pumpUntil ([this] { return controller->getConnectState() == LinkoraController::steadyState; }));
    EXPECT_TRUE (ticks->isTimerRunning());

    unplug (first);
    ASSERT_TRUE (pumpUntil ([this] { return controller->getConnectState() == LinkoraController::waitForAnotherDevice; }));
    EXPECT_EQ (ui.state, MainWindowState::NoDevice);
    EXPECT_FALSE (ticks->isTimerRunning()) << "the routine ticks on with no device to serve";

    auto* second = plugIn();
    EXPECT_TRUE (pumpUntil ([this] { return controller->getConnectState() == LinkoraController::steadyState; }))
        << "the next device did not wake the resting routine";
    EXPECT_NE (second, nullptr);
    EXPECT_TRUE (ticks->isTimerRunning());
}

TEST_F (LinkoraControllerTest, ARoutineStoppedBeforeItsFirstPassNeverRunsIt)
{
    controller->startRoutine();
    controller->stopTimer();  // a quit before the first message was handled
    EXPECT_FALSE (pumpUntil ([this] { return ui.state == MainWindowState::NoDevice; }, 300));
    EXPECT_FALSE (logText().contains ("waiting for device"));
}

TEST_F (LinkoraControllerTest, LaunchReturnsAtOnceAndTheTimerFetchesThePin)
{
    auto* device = deviceInSteadyState();
    device->pinPasses = 3;
    device->tokenPasses = 2;

    controller->launchUrlWithToken();
    EXPECT_EQ (device->pinCalls, 0) << "the launch must not wait for the web";
    EXPECT_EQ (device->tokenCalls, 0);
    EXPECT_TRUE (device->launched.isEmpty());

    ASSERT_TRUE (pumpUntil ([&] { return ! device->launched.isEmpty(); }));
    EXPECT_EQ (device->launched, juce::StringArray ("token-for-K7QZ"));
    EXPECT_EQ (device->pinFetches, 1);
    EXPECT_EQ (device->tokenCalls, 3) << "the token routine waits on the timer, not in a loop of its own";
    EXPECT_EQ (device->tokenFetches, 1);
    const juce::String log = logText();
    EXPECT_TRUE (log.contains ("m_pin is empty. Calling getPinProtoThread."));
    EXPECT_TRUE (log.contains ("getPinProtoThread returned m_pin='K...'"));
    EXPECT_FALSE (log.contains ("K7QZ")) << "the PIN stays out of the log";

    // With the PIN known the page opens at once.
    controller->launchUrlWithToken();
    EXPECT_EQ (device->launched.size(), 2);
    EXPECT_EQ (device->pinFetches, 1);
    EXPECT_EQ (device->tokenFetches, 1);
}

// The web checks follow what the member does on the opened page: a page no browser opened
// starts none (the user was told so where the launch failed), one that opened does.
TEST_F (LinkoraControllerTest, APageNoBrowserOpenedStartsNoWebChecks)
{
    auto* device = deviceInSteadyState();
    for (const bool starts : { false, true })
    {
        SCOPED_TRACE (starts ? "a browser starts" : "no browser starts");
        device->browserStarts = starts;
        device->webChecksStarted = 0;
        const int launches = device->launched.size();
        const auto reports = ui.reports.size();
        controller->launchUrlWithToken();
        ASSERT_TRUE (pumpUntil ([&] { return device->launched.size() > launches; }));
        pump (50);
        EXPECT_EQ (device->launched.size(), launches + 1) << "one page per launch";
        EXPECT_EQ (device->webChecksStarted, starts ? 1 : 0);
        EXPECT_EQ (ui.reports.size(), reports) << "a browser that did not start is no web failure";
    }
}

TEST_F (LinkoraControllerTest, ALaunchWithoutPinOrTokenReportsTheFailureAndOpensNoPage)
{
    struct Case
    {
        const char* what;
        std::function<void (ScriptedDevice&)> script;
        const char* logged;
        WebException reported;
        int tokenFetches;
    };
    const Case cases[] = {
        { "PIN refused by the web",
          [] (ScriptedDevice& d) { d.pinFailure = [] { throw new WebException { 503, 4, 2 }; }; },
          "makeSitRep svc id=4, status code=503, svc error code=2", { 503, 4, 2 }, 0 },
        { "PIN failed in the device flow",
          [] (ScriptedDevice& d) { d.pinFailure = [] { throw new LinkoraException (77, 3, "no pin today"); }; },
          "getPinProtoThread failed: no pin today", {}, 0 },
        { "no token", [] (ScriptedDevice& d) { d.noToken = true; }, "failed to generate token", {}, 1 },
        { "token refused by the web",
          [] (ScriptedDevice& d) { d.tokenFailure = [] { throw new WebException { 401, 9, 5 }; }; },
          "makeSitRep svc id=9, status code=401, svc error code=5", { 401, 9, 5 }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        logFile().deleteFile();  // each case reads its own log
        SetUp();
        auto* device = deviceInSteadyState();
        device->pinPasses = 1;
        device->tokenPasses = 1;
        c.script (*device);

        controller->launchUrlWithToken();
        // The controller's timer runs the connection routine meanwhile, which may hand the
        // report over before the wait ends.
        ASSERT_TRUE (pumpUntil ([&] { return controller->hasPendingSitRep() || ! ui.reports.empty(); }));
        pass();
        pump (100);

        EXPECT_TRUE (device->launched.isEmpty()) << "no page without a token";
        EXPECT_TRUE (ui.browserLaunches.isEmpty());
        EXPECT_TRUE (logText().contains (c.logged));
        EXPECT_EQ (device->tokenFetches, c.tokenFetches);
        ASSERT_EQ (ui.reports.size(), 1u);
        const SitRep& report = ui.reports.front();
        EXPECT_EQ (report.realm, SitRep::realmWeb);
        ASSERT_NE (report.webException, nullptr);
        EXPECT_EQ (report.webException->httpStatus, c.reported.httpStatus);
        EXPECT_EQ (report.webException->serviceId, c.reported.serviceId);
        EXPECT_EQ (report.webException->serviceErrorCode, c.reported.serviceErrorCode);

        // The next launch tries again and opens the page once the web answers.
        device->pinToGive = "K7QZ";
        device->pinFailure = nullptr;
        device->noToken = false;
        device->tokenFailure = nullptr;
        controller->launchUrlWithToken();
        ASSERT_TRUE (pumpUntil ([&] { return ! device->launched.isEmpty(); }));
        EXPECT_EQ (device->launched, juce::StringArray ("token-for-K7QZ"));
    }
}

TEST_F (LinkoraControllerTest, ADeviceWithoutAPinOpensItsPageWithoutAToken)
{
    // A wristband has no PIN: it opens its page (the member's own, once set up) as it is.
    auto* device = deviceInSteadyState();
    device->pinPasses = 1;
    device->pinToGive = {};

    controller->launchUrlWithToken();
    ASSERT_TRUE (pumpUntil ([&] { return ! device->launched.isEmpty(); }));
    pump (100);
    EXPECT_EQ (device->launched, juce::StringArray (juce::String()));
    EXPECT_EQ (device->tokenFetches, 0);
    EXPECT_TRUE (logText().contains ("getPinProtoThread failed to get pin."));
    EXPECT_TRUE (ui.reports.empty());
}

TEST_F (LinkoraControllerTest, LaunchWaitsForThePinTheConnectionRoutineIsFetching)
{
    auto* device = deviceInSteadyState();
    device->pinPasses = 5;
    controller->requestFactoryReset (1);
    EXPECT_EQ (pass(), routineCalleeRunning);
    ASSERT_EQ (controller->getConnectState(), LinkoraController::refreshPinAfterReset);

    controller->launchUrlWithToken();
    ASSERT_TRUE (pumpUntil ([&] { return ! device->launched.isEmpty(); }));
    EXPECT_EQ (device->launched, juce::StringArray ("token-for-K7QZ"));
    EXPECT_EQ (device->pinFetches, 1) << "one fetch, driven by one caller at a time";
}

TEST_F (LinkoraControllerTest, ALaunchWaitsForThePinAWebCheckIsFetching)
{
    auto* device = deviceInSteadyState();
    device->pinToGive = "";  // no PIN yet: the launch has to wait for one
    controller->requestFactoryReset (1);  // afterwards the web checks run
    // The connection routine's own PIN fetch comes back empty and is not repeated.
    for (int calls = -1; calls != device->pinCalls || controller->getConnectState() != LinkoraController::steadyState;)
    {
        calls = device->pinCalls;
        for (int i = 0; i < 20; ++i)
            pass();
    }
    device->pinToGive = "W3XY";
    device->pinPasses = 60;  // the check lasts longer than a few of the launcher's ticks
    device->checksWeb = true;
    while (controller->getConnectState() != LinkoraController::runWebCheck)
        ASSERT_NE (pass(), 0);

    controller->launchUrlWithToken();
    ASSERT_TRUE (pumpUntil ([&] {
        if (controller->getConnectState() == LinkoraController::runWebCheck)
            pass();
        return ! device->launched.isEmpty();
    }));
    EXPECT_EQ (device->launched, juce::StringArray ("token-for-W3XY"));
    EXPECT_EQ (device->pinCallsBesideWebCheck, 0) << "the PIN routine is driven by one caller at a time";
}

TEST_F (LinkoraControllerTest, PendingLaunchEndsAtShutdownAndWhenTheDeviceGoes)
{
    auto* first = deviceInSteadyState();
    first->pinPasses = 50;

    controller->launchUrlWithToken();
    controller->stopTimer();  // what shutdown calls
    pump (200);
    EXPECT_EQ (first->pinCalls, 0);

    controller->launchUrlWithToken();
    ASSERT_TRUE (pumpUntil ([&] { return first->pinCalls > 0; }));
    unplug (first);
    EXPECT_EQ (pass(), routineCalleeRunning);  // no device: waits for the next
    pump (200);
    EXPECT_TRUE (ui.browserLaunches.isEmpty()) << "a launch for a device that went is dropped";

    auto* second = plugIn();
    second->pinToGive = "W3XY";
    while (controller->getConnectState() != LinkoraController::steadyState || second->profileSyncs == 0)
        ASSERT_NE (pass(), 0);
    controller->launchUrlWithToken();
    ASSERT_TRUE (pumpUntil ([&] { return ! second->launched.isEmpty(); }));
    EXPECT_EQ (second->launched, juce::StringArray ("token-for-W3XY"));
}

TEST_F (LinkoraControllerTest, AFailingStepIsReportedAndTriedAgainOnlyAfterAGrowingWait)
{
    // The profile sync of the device's first pass fails. The routine resumes at the device
    // count, shows the failure, and syncs the profile again only once its wait has passed:
    // 30 seconds, then twice as long. Asked again on the next tick, a service that answers
    // nonsense got ten calls a second.
    struct Case
    {
        const char* what;
        std::function<void()> fail;
        const char* logged;
        size_t shownAfterTwoFailures;  // outside the device's first pass, a device-flow failure shows nothing
    };
    const Case cases[] = {
        { "web", [] { throw new WebException { 503, 2, 7 }; },
          "connectRoutine caught Web Exception, Service ID = 2, Status Code = 503, Service Error Code = 7", 2 },
        { "device flow", [] { throw new LinkoraException (77, 3, "profile refused"); },
          "connectRoutine caught LinkoraError code=77, subcode=3, error='profile refused'", 1 },
        { "other", [] { throw std::runtime_error ("broken"); }, "connectRoutine caught General Exception: broken", 2 },
    };
    constexpr auto firstWait = RetryBackoff::firstDelayMs;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        juce::uint32 now = 1000;
        controller->setBackoffClock ([&now] { return now; });
        auto* device = plugIn();
        device->profileFailure = c.fail;

        for (int i = 0; i < 100 && controller->getConnectState() != LinkoraController::countDevices; ++i)
            pass();
        EXPECT_EQ (controller->getConnectState(), LinkoraController::countDevices);
        EXPECT_EQ (controller->getNewDeviceRoutine().getState(), 0);
        EXPECT_TRUE (logText().contains (c.logged));
        EXPECT_EQ (ui.state, MainWindowState::DeviceReady) << "the window is not left preparing the device";

        for (int i = 0; i < 20; ++i)
            pass();
        EXPECT_EQ (controller->getConnectState(), LinkoraController::steadyState);
        EXPECT_EQ (device->profileSyncs, 1) << "not asked again at once";
        ASSERT_EQ (ui.reports.size(), 1u) << "the failure is shown once";
        if (juce::String (c.what) == "other")
        {
            EXPECT_TRUE (ui.reports[0].webFailure != 0) << "shown with TRY AGAIN";
        }

        // It fails again once its wait has passed, and then waits twice as long.
        device->profileFailure = c.fail;
        now += firstWait - 1;
        pass();
        EXPECT_EQ (device->profileSyncs, 1);
        now += 1;
        for (int i = 0; i < 20; ++i)
            pass();
        EXPECT_EQ (device->profileSyncs, 2);
        now += firstWait;
        for (int i = 0; i < 20; ++i)
            pass();
        EXPECT_EQ (device->profileSyncs, 2);
        now += firstWait;
        for (int i = 0; i < 20; ++i)
            pass();
        EXPECT_EQ (device->profileSyncs, 3);
        EXPECT_EQ (ui.reports.size(), c.shownAfterTwoFailures) << "each failure is shown once";
    }
}

TEST_F (LinkoraControllerTest, TryAgainAndADevicePluggedInAgainDoNotWaitForTheBackOff)
{
    juce::uint32 now = 1000;
    controller->setBackoffClock ([&now] { return now; });
    const auto broken = [] { throw std::runtime_error ("broken"); };
    auto* device = plugIn();
    device->profileFailure = broken;
    for (int i = 0; i < 40; ++i)
        pass();
    EXPECT_EQ (device->profileSyncs, 1);

    // TRY AGAIN: the device's pass runs at once, and fails again; then it waits once more.
    device->profileFailure = broken;
    controller->requestRetry();
    for (int i = 0; i < 40; ++i)
        pass();
    EXPECT_EQ (device->profileSyncs, 2);
    EXPECT_EQ (ui.reports.size(), 2u);

    // The next device starts without the wait.
    unplug (device);
    pass();
    auto* again = plugIn();
    for (int i = 0; i < 40; ++i)
        pass();
    EXPECT_EQ (again->profileSyncs, 1);
}

TEST_F (LinkoraControllerTest, AWebFailureIsReportedOncePerFailure)
{
    juce::NamedValueSet weight;
    weight.set ("weight", 70);

    auto* first = deviceInSteadyState();
    pass();  // profile sync
    controller->setUserInfoFlags (weight);
    for (int i = 0; i < 6; ++i)
        pass();
    EXPECT_EQ (ui.reports.size(), 1u);

    // The next device's failure is a new one.
    unplug (first);
    EXPECT_EQ (pass(), routineCalleeRunning);
    EXPECT_EQ (ui.state, MainWindowState::NoDevice);
    plugIn();
    for (int i = 0; i < 6; ++i)
        pass();
    EXPECT_EQ (ui.reports.size(), 2u);
}

// A settings tab's saved edits (a goal and the band's name) become pending changes under the
// names the band's routine sends. The web refuses them: the failure is shown once and nothing
// is sent again until the user asks to try again; then they go once more, and the new failure
// is shown anew.
TEST_F (LinkoraControllerTest, SavedEditsAreSentAndTryAgainSendsThemOnceMore)
{
    auto* device = deviceInSteadyState();
    pass();  // profile sync

    controller->setUserInfoFlags (Wristband::pendingChangesFor (Wristband::currentGoalChanged | Wristband::bandNameChanged));
    for (int i = 0; i < 6; ++i)
        pass();
    EXPECT_EQ (device->userInfoSends, 1);
    EXPECT_EQ (device->userInfoSent.joinIntoString (","), "bandName,currentGoal");
    EXPECT_EQ (ui.reports.size(), 1u);
    EXPECT_TRUE (controller->isAwaitingRetry());

    controller->requestRetry();
    EXPECT_FALSE (controller->isAwaitingRetry());
    for (int i = 0; i < 6; ++i)
        pass();
    EXPECT_EQ (device->userInfoSends, 2);
    EXPECT_EQ (ui.reports.size(), 2u);
    EXPECT_TRUE (controller->isAwaitingRetry());
}

// A tab whose change failed drops it: the controller then neither sends it again nor waits for
// a retry, and a change saved afterwards goes out on the next pass.
TEST_F (LinkoraControllerTest, ADroppedChangeIsNotSentAgainAndTheNextSaveGoesOut)
{
    auto* device = deviceInSteadyState();
    pass();  // profile sync

    controller->setUserInfoFlags (Wristband::pendingChangesFor (Wristband::bandNameChanged | Wristband::futureGoalChanged));
    for (int i = 0; i < 6; ++i)
        pass();
    ASSERT_EQ (device->userInfoSends, 1);
    ASSERT_TRUE (controller->isAwaitingRetry());

    controller->clearUserInfoFailure();
    controller->removeUserInfoFlags (Wristband::pendingChangesFor (Wristband::bandNameChanged));
    EXPECT_FALSE (controller->isAwaitingRetry());
    EXPECT_EQ (Wristband::changeMaskOf (controller->getUserInfoFlags()), (juce::uint32) Wristband::futureGoalChanged);
    controller->removeUserInfoFlags (Wristband::pendingChangesFor (Wristband::futureGoalChanged));
    EXPECT_TRUE (controller->getUserInfoFlags().isEmpty());
    for (int i = 0; i < 6; ++i)
        pass();
    EXPECT_EQ (device->userInfoSends, 1);

    controller->setUserInfoFlags (Wristband::pendingChangesFor (Wristband::currentGoalChanged));
    for (int i = 0; i < 6; ++i)
        pass();
    EXPECT_EQ (device->userInfoSends, 2);
    EXPECT_EQ (device->userInfoSent.joinIntoString (","), "currentGoal");
}

// While two devices stay attached the routine passes on every tick: the window hears of the
// state once. The device left alone afterwards is taken up afresh, whichever of the two went.
TEST_F (LinkoraControllerTest, TwoDevicesAreToldOnceAndTheOneLeftIsTakenUpAfresh)
{
    for (const bool servedOneGoes : { false, true })
    {
        SCOPED_TRACE (servedOneGoes ? "the served device goes" : "the second device goes");
        auto* served = deviceInSteadyState();
        auto* second = plugIn();
        const int callsBefore = ui.stateCalls, takenUpBefore = ui.newDevices;
        for (int i = 0; i < 20; ++i)
            pass();
        EXPECT_EQ (ui.state, MainWindowState::MultipleDevices);
        EXPECT_EQ (ui.stateCalls - callsBefore, 1);

        auto* left = servedOneGoes ? second : served;
        unplug (servedOneGoes ? served : second);
        for (int i = 0; i < 100 && (ui.newDevices == takenUpBefore || controller->getConnectState() != LinkoraController::steadyState); ++i)
            pass();
        EXPECT_EQ (ui.newDevices, takenUpBefore + 1) << "the device left was not taken up afresh";
        EXPECT_EQ (controller->getConnectState(), LinkoraController::steadyState);
        EXPECT_EQ (ui.state, MainWindowState::DeviceReady);
        unplug (left);
        for (int i = 0; i < 5; ++i)
            pass();
    }
}

TEST_F (LinkoraControllerTest, ADeviceErrorOfTheServedDeviceShowsAfterTwoSeconds)
{
    auto* served = deviceInSteadyState();
    plugIn();  // a second device: the list has no current device now
    EXPECT_EQ (pass(), routineWaiting);
    EXPECT_EQ (ui.state, MainWindowState::MultipleDevices);

    served->setCommandState (Device::stateError);
    const juce::uint32 detected = juce::Time::getMillisecondCounter();
    EXPECT_EQ (pass(), routineHoldingDeviceError);
    EXPECT_TRUE (logText().contains ("device error detected"));
    EXPECT_NE (ui.state, MainWindowState::DeviceError);

    while (ui.state != MainWindowState::DeviceError && juce::Time::getMillisecondCounter() - detected < 5000)
    {
        juce::Thread::sleep (50);
        EXPECT_EQ (pass(), routineHoldingDeviceError);
    }
    EXPECT_EQ (ui.state, MainWindowState::DeviceError);
    EXPECT_GE (juce::Time::getMillisecondCounter() - detected, 2000u);

    // A detached device holds nothing.
    unplug (served);
    EXPECT_NE (pass(), routineHoldingDeviceError);
}

TEST_F (LinkoraControllerTest, AFailingFactoryRestoreGivesThePlugInsAndTheDeviceBack)
{
    EXPECT_EQ (pass(), routineWaiting);
    EXPECT_EQ (controller->getConnectState(), LinkoraController::waitForDevice);
    controller->requestEscapeHatch();
    ScriptedDevice* device = nullptr;
    int passDuringTheBox = routineDone;
    ui.escapeHatchBox = [&] {
        device = plugIn();  // the user connects the device and presses RESTORE
        passDuringTheBox = pass();  // the device list's change message, delivered by the box's modal loop
        return ModalResult::rightmostButton;
    };

    EXPECT_EQ (pass(), routineWaiting);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (passDuringTheBox, routineAlreadyRunning) << "a pass inside a modal box returns at once";
    EXPECT_TRUE (logText().contains ("connectRoutine caught General Exception"));
    EXPECT_EQ (controller->getEscapeHatchRoutineState(), 0);
    EXPECT_EQ (controller->getConnectState(), LinkoraController::countDevices);
    EXPECT_EQ (device->getReferenceCount(), 1) << "only the device list may hold the device";
}
} // namespace Linkora::Test
