// The sport devices' periodic web check: when it is due, what one check runs, and how the
// checks go on after it. The clock is the test's own, so no test waits.
#include "FakePluginDevice.h"
#include "TestSupport.h"
#include "core/ResumableRoutine.h"
#include "core/RetryBackoff.h"
#include "devices/AttributeKeys.h"
#include "models/BasicDeviceModel.h"
#include "models/Dalrit.h"
#include "models/Kestrow.h"
#include "models/Ostrel.h"
#include "models/Sarkel.h"
#include "models/Torvane.h"
#include "models/Zyl.h"

#include <functional>
#include <stdexcept>

namespace Linkora::Test
{
namespace
{
constexpr const char* screenName = "athlete.1.screenName";
constexpr const char* userName = "athlete.1.userName";

/** A sport model whose PIN and user-records routines do what the test scripts, on a clock
    that moves only when the test moves it. */
class ScriptedSportModel : public BasicSportDeviceModel
{
public:
    explicit ScriptedSportModel (VornDevice_I* device) : BasicSportDeviceModel (device, "Kestrow", "device_name_kestrow_png")
    {
        setClock ([this] { return clockMs; });
    }

    /** Waits `pinPasses` calls, runs `duringPin`, then gives `pinToGive`. */
    int requestPinProtoThread (int which, bool& success, juce::String& pin) override
    {
        if (pinPassesDone++ < pinPasses)
            return routineWaiting;
        pinPassesDone = 0;
        pinWhich.push_back (which);
        if (duringPin)
            duringPin();
        pin = pinToGive;
        success = pin.isNotEmpty();
        return routineDone;
    }

    /** Waits `recordsPasses` calls, then records the PIN it was given (or throws). */
    int userRecordsProtoThread (const juce::String& pin, bool& failed) override
    {
        if (recordsPassesDone++ < recordsPasses)
            return routineWaiting;
        recordsPassesDone = 0;
        if (recordsThrow)
            throw std::runtime_error ("records failed");
        recordsPins.add (pin);
        failed = false;
        return routineDone;
    }

    juce::uint32 clockMs = 1000000;
    int pinPasses = 1, pinPassesDone = 0;
    juce::String pinToGive = "4711";
    std::function<void()> duringPin;
    std::vector<int> pinWhich;
    int recordsPasses = 1, recordsPassesDone = 0;
    bool recordsThrow = false;
    juce::StringArray recordsPins;
};

class SportDeviceTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice ("kestrow"));
        fake->retain();  // the device's reference
        model = VornObjectPtr<ScriptedSportModel>::adopt (new ScriptedSportModel (fake.get()));
        model->startCommandThread();
    }

    void TearDown() override
    {
        model = nullptr;
        waitUntil ([&] { return fake->references() == 0; });
    }

    void setName (const char* key, const char* name) { fake->setAttributeFromText (key, name, VornAccess_All); }

    /** An empty name is no name. */
    void clearNames()
    {
        setName (screenName, "");
        setName (userName, "");
    }

    /** Runs one web check to its end; the answers it gave on the way, the last one 0. */
    std::vector<int> runCheck()
    {
        std::vector<int> answers;
        for (int pass = 0; pass < 50; ++pass)
        {
            answers.push_back (model->checkWebForChangesProtoThread (pin, changed));
            if (answers.back() == routineDone)
                return answers;
        }
        ADD_FAILURE() << "the web check did not end";
        return answers;
    }

    VornObjectPtr<FakePluginDevice> fake;
    VornObjectPtr<ScriptedSportModel> model;
    juce::String pin;
    bool changed = false;
};
} // namespace

TEST_F (SportDeviceTest, ACheckThatGotNoPinWaitsAGrowingDelayInsteadOfTheInterval)
{
    // A service that answers nonsense gives no PIN: asked every two seconds, it got thirty
    // calls a minute for as long as the device stayed plugged in.
    model->clockMs = 1000;
    model->startWebChecks();
    for (const juce::uint32 waitMs : { 30000u, 60000u })
    {
        SCOPED_TRACE (waitMs);
        model->pinToGive = {};
        pin.clear();
        runCheck();
        const juce::uint32 ended = model->clockMs;
        model->clockMs = ended + waitMs - 1;
        EXPECT_FALSE (model->isWebCheckDue());
        model->clockMs = ended + waitMs;
        EXPECT_TRUE (model->isWebCheckDue());
    }

    // A check that gets its PIN goes back to the interval.
    model->pinToGive = "4711";
    runCheck();
    model->clockMs += SportDevice::checkIntervalMs;
    EXPECT_TRUE (model->isWebCheckDue());
}

TEST_F (SportDeviceTest, APinRequestThatGotNoPinHoldsBackTheNextOneWhicheverRoutineAsks)
{
    // A unit whose sync's member check met a service answering nonsense: the new-device pass
    // asked for the PIN again a second later, and its first web check once more at once.
    struct Case
    {
        const char* label;
        std::function<void (ScriptedSportModel&)> failFirst;
    };
    const Case cases[] = {
        { "the sync's member check", [] (ScriptedSportModel& m) { m.notePinOutcome (false); } },
        { "a PIN request of the new-device pass", [] (ScriptedSportModel& m) {
             m.pinToGive = {};
             juce::String none;
             bool ok = true;
             for (int pass = 0; pass < 10 && m.getPinProtoThread (1, ok, none) != routineDone; ++pass) {}
         } },
    };
    juce::uint32 start = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        start += 10 * RetryBackoff::longestDelayMs;
        model->clockMs = start;
        model->notePinOutcome (true);  // each case starts without a wait
        model->pinWhich.clear();
        c.failFirst (*model);
        const auto asked = model->pinWhich.size();

        // Neither the pass's own PIN request nor the checks it starts go to the service.
        model->clockMs = start + 1000;
        model->pinToGive = "4711";
        bool ok = true;
        pin.clear();
        EXPECT_EQ (model->getPinProtoThread (1, ok, pin), routineDone);
        EXPECT_FALSE (ok);
        EXPECT_TRUE (pin.isEmpty());
        model->startWebChecks();
        EXPECT_FALSE (model->isWebCheckDue());
        model->clockMs = start + RetryBackoff::firstDelayMs - 1;
        EXPECT_FALSE (model->isWebCheckDue());
        EXPECT_EQ (model->pinWhich.size(), asked) << "nothing asked during the wait";

        // After the wait the check asks; its PIN ends the wait for good.
        model->clockMs = start + RetryBackoff::firstDelayMs;
        ASSERT_TRUE (model->isWebCheckDue());
        runCheck();
        EXPECT_EQ (model->pinWhich.size(), asked + 1);
        EXPECT_EQ (pin, "4711");
        model->clockMs += SportDevice::checkIntervalMs;
        EXPECT_TRUE (model->isWebCheckDue());
    }
}

TEST_F (SportDeviceTest, TheUserAskingEndsTheWaitButTheNextFailureWaitsLonger)
{
    // A user who opens the member site or restores the unit during the wait is not refused
    // the PIN that the page or the restore needs.
    model->clockMs = 5000;
    model->notePinOutcome (false);
    model->clockMs += 1000;
    model->pinToGive = "4711";
    model->endPinRequestWait();
    bool ok = false;
    pin.clear();
    for (int pass = 0; pass < 10 && model->getPinProtoThread (1, ok, pin) != routineDone; ++pass) {}
    EXPECT_TRUE (ok);
    EXPECT_EQ (pin, "4711");

    // The service failing again after that waits the next, longer delay.
    model->notePinOutcome (false);
    model->endPinRequestWait();
    model->notePinOutcome (false);
    model->clockMs += RetryBackoff::firstDelayMs * 2 - 1;
    model->startWebChecks();
    EXPECT_FALSE (model->isWebCheckDue());
}

TEST_F (SportDeviceTest, ACheckIsDueAtOnceAfterStartAndAgainTwoSecondsAfterTheLastOneEnded)
{
    // Start times near the counter's ends: the difference must be taken unsigned.
    for (const juce::uint32 start : { 1000000u, 500u, 0xffffff00u })
    {
        SCOPED_TRACE (start);
        model->clockMs = start;
        model->stopWebChecks();
        EXPECT_FALSE (model->isWebCheckDue());
        model->startWebChecks();
        EXPECT_TRUE (model->isWebCheckDue());

        // The check takes 1500 ms: the interval counts from its end, not its start.
        model->duringPin = [this] { model->clockMs += 1500; };
        runCheck();
        const juce::uint32 ended = start + 1500;
        for (const auto& [elapsed, due] : { std::pair { 0u, false }, { 500u, false }, { 1999u, false }, { 2000u, true }, { 60000u, true } })
        {
            model->clockMs = ended + elapsed;
            EXPECT_EQ (model->isWebCheckDue(), due) << elapsed << " ms after the check";
        }
    }
}

TEST_F (SportDeviceTest, AScheduledCheckIsDueAtOnceAndAStoppedOneNever)
{
    model->scheduleWebCheck();
    EXPECT_TRUE (model->isWebCheckDue());
    model->stopWebChecks();
    model->clockMs += 100000;
    EXPECT_FALSE (model->isWebCheckDue());
}

TEST_F (SportDeviceTest, TheRecordsAreFetchedInTheSameRunOnlyWhenTheNameAppearsDuringTheCheck)
{
    struct Case
    {
        const char* label;
        const char* nameKey;
        const char* before;  // nullptr: no name
        const char* during;  // nullptr: unchanged
        bool recordsFetched;
    };
    const Case cases[] = {
        { "screen name appears", screenName, nullptr, "Mara", true },
        { "user name appears", userName, nullptr, "mara77", true },
        { "name was there", screenName, "Mara", nullptr, false },
        { "name changed", screenName, "Mara", "Jo", false },
        { "still no name", screenName, nullptr, nullptr, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        clearNames();
        if (c.before != nullptr)
            setName (c.nameKey, c.before);
        model->duringPin = [this, c] {
            if (c.during != nullptr)
                setName (c.nameKey, c.during);
        };
        model->recordsPins.clear();
        model->pinWhich.clear();
        pin.clear();
        changed = false;

        const auto answers = runCheck();

        // The PIN routine filled the caller's PIN and success flag; the records routine got that PIN.
        EXPECT_EQ (model->pinWhich, std::vector<int> { 1 });
        EXPECT_EQ (pin, "4711");
        EXPECT_TRUE (changed);
        EXPECT_EQ (model->recordsPins, c.recordsFetched ? juce::StringArray ("4711") : juce::StringArray());
        // 4 while the PIN routine waits (and the records routine after it); 0 only at the end.
        const std::vector<int> expected = c.recordsFetched
                                              ? std::vector<int> { routineCalleeRunning, routineCalleeRunning, routineDone }
                                              : std::vector<int> { routineCalleeRunning, routineDone };
        EXPECT_EQ (answers, expected);
    }
}

TEST_F (SportDeviceTest, AfterACheckTheChecksGoOnOnlyWhileRepeatingAndTheUserHasNoName)
{
    struct Case
    {
        bool scheduled;    // scheduleWebCheck, else startWebChecks
        const char* name;  // nullptr: no display name
        bool goOn;
    };
    for (const auto& c : { Case { false, nullptr, true }, Case { false, "Mara", false }, Case { true, nullptr, false },
                           Case { true, "Mara", false } })
    {
        SCOPED_TRACE (juce::String (c.scheduled ? "scheduled" : "started") + ", name " + (c.name != nullptr ? c.name : "none"));
        clearNames();
        if (c.name != nullptr)
            setName (screenName, c.name);
        model->duringPin = nullptr;
        if (c.scheduled)
            model->scheduleWebCheck();
        else
            model->startWebChecks();

        ASSERT_TRUE (model->isWebCheckDue());
        runCheck();
        model->configureNextWebCheck();
        model->clockMs += SportDevice::checkIntervalMs;
        EXPECT_EQ (model->isWebCheckDue(), c.goOn);

        // A second round keeps the same course: off stays off.
        model->configureNextWebCheck();
        model->clockMs += SportDevice::checkIntervalMs;
        EXPECT_EQ (model->isWebCheckDue(), c.goOn);
    }

    // Checks that were stopped are not turned on again by the controller's call after a check.
    clearNames();
    model->stopWebChecks();
    model->configureNextWebCheck();
    model->clockMs += 10 * SportDevice::checkIntervalMs;
    EXPECT_FALSE (model->isWebCheckDue());
}

TEST_F (SportDeviceTest, AnExceptionSetsTheCheckBackToItsStart)
{
    model->startWebChecks();

    // The PIN routine throws after the name appeared: the next run starts afresh, reads the
    // name again (now there) and so asks for no records.
    clearNames();
    model->duringPin = [this] {
        setName (screenName, "Mara");
        throw std::runtime_error ("pin failed");
    };
    EXPECT_EQ (model->checkWebForChangesProtoThread (pin, changed), routineCalleeRunning);
    EXPECT_THROW (model->checkWebForChangesProtoThread (pin, changed), std::runtime_error);
    model->duringPin = nullptr;
    runCheck();
    EXPECT_TRUE (model->recordsPins.isEmpty());

    // The records routine throws: the next run begins with the PIN routine again, not with
    // the records.
    clearNames();
    model->duringPin = [this] { setName (screenName, "Mara"); };
    model->recordsThrow = true;
    model->recordsPasses = 0;
    model->pinWhich.clear();
    model->startWebChecks();
    EXPECT_EQ (model->checkWebForChangesProtoThread (pin, changed), routineCalleeRunning);
    EXPECT_THROW (model->checkWebForChangesProtoThread (pin, changed), std::runtime_error);
    EXPECT_TRUE (model->isWebCheckDue()) << "a check that failed does not count as done";
    model->recordsThrow = false;
    model->duringPin = nullptr;
    runCheck();
    EXPECT_EQ (model->pinWhich.size(), 2u);
    EXPECT_TRUE (model->recordsPins.isEmpty());
}

TEST (ModelWebChecks, TheSportModelsCheckTheWebAndTheOthersNever)
{
    using Make = Device* (*) (VornDevice_I*);
    struct Case
    {
        const char* product;
        Make make;
        bool sport;
    };
    const Case cases[] = {
        { "dalrit", [] (VornDevice_I* d) -> Device* { return new Dalrit (d); }, true },
        { "kestrow", [] (VornDevice_I* d) -> Device* { return new Kestrow (d); }, true },
        { "torvane", [] (VornDevice_I* d) -> Device* { return new Torvane (d); }, false },
        { "torvanese", [] (VornDevice_I* d) -> Device* { return new Ostrel (d); }, false },
        { "sarkel", [] (VornDevice_I* d) -> Device* { return new Sarkel (d); }, false },
        { "zylbase", [] (VornDevice_I* d) -> Device* { return new Zyl (d); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        auto fake = VornObjectPtr<FakePluginDevice>::adopt (new FakePluginDevice (c.product));
        fake->retain();  // the device's reference
        auto device = VornObjectPtr<Device>::adopt (c.make (fake.get()));
        EXPECT_EQ (dynamic_cast<SportDevice*> (device.get()) != nullptr, c.sport);
        // A fully imprinted wristband has nothing left to look for on the web.
        device->setAttributeFromUInteger ("athlete.1.imprint-state", 100);
        device->startWebChecks();
        EXPECT_EQ (device->isWebCheckDue(), c.sport);
        bool changed = true;
        juce::String pin;
        if (! c.sport)
        {
            EXPECT_EQ (device->checkWebForChangesProtoThread (pin, changed), routineDone);
            EXPECT_FALSE (changed);
        }
        device = nullptr;
        EXPECT_TRUE (waitUntil ([&] { return fake->references() == 0; }));
    }
}
} // namespace Linkora::Test
