// The wristbands' member account against the simulated bands and the local member web
// service: profile sync, daily goals and band name, web events with the set-up completion,
// and the desktop-data rebuild of a band that lost its identity.

#include "SimulatedDeviceTest.h"
#include "TorvaneTestSupport.h"
#include "devices/AttributeKeys.h"
#include "models/Ostrel.h"
#include "models/Torvane.h"
#include "models/WristbandAccount.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
//==============================================================================
// The goal-date arithmetic on the band's clock.

TEST (WristbandGoalDates, ListedDayAndGoalDateFallInTheBandsLocalDay)
{
    constexpr juce::int64 day = WristbandGoals::dayMs;
    // A whole multiple of 86400 seconds, so the amounts added and subtracted below can be read
    // directly as times of day.
    constexpr juce::uint32 midnight = 1717459200;  // a UTC midnight
    const struct
    {
        const char* what;
        // Holds the seconds, gmtOffset and dstOffset in this order. gmtOffset counts seconds west
        // of UTC, so places in the east are negative, and local time is seconds - gmtOffset +
        // dstOffset. For 5 h west with summer time, midnight + 12600 - 18000 + 3600 is midnight -
        // 1800, or 23:30 on the day before.
        DeviceClock clock;
        juce::int64 localDayStart;  // the band's local midnight, counted as UTC
        // The text has the opposite sign of gmtOffset, so 18000 becomes "-05:00". Summer time is
        // not mixed in; it goes into a text of its own.
        const char* zone;
        const char* daylight;
    } cases[] = {
        { "UTC, a second before midnight", { midnight - 1, 0, 0 }, (juce::int64) midnight * 1000 - day, "00:00", "00:00" },
        { "UTC, at midnight", { midnight, 0, 0 }, (juce::int64) midnight * 1000, "00:00", "00:00" },
        { "1 h east, 00:30 local (still yesterday in UTC)", { midnight - 1800, -3600, 0 }, (juce::int64) midnight * 1000, "01:00", "00:00" },
        { "5:30 h east, 05:29 local", { midnight - 60, -19800, 0 }, (juce::int64) midnight * 1000, "05:30", "00:00" },
        { "5 h west with summer time, 23:30 local (already tomorrow in UTC)", { midnight + 3 * 3600 + 1800, 18000, 3600 },
          (juce::int64) midnight * 1000 - day, "-05:00", "01:00" },
        { "5 h west with summer time, 00:10 local", { midnight + 4 * 3600 + 600, 18000, 3600 }, (juce::int64) midnight * 1000,
          "-05:00", "01:00" },
        { "12 h east, 11:59 local", { midnight - 60, -43200, 0 }, (juce::int64) midnight * 1000, "12:00", "00:00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto range = WristbandGoals::listRange (c.clock);
        EXPECT_EQ (range.start, c.localDayStart);
        // The range spans two local days, today and tomorrow, which is what the goal sync reads.
        EXPECT_EQ (range.end, c.localDayStart + 2 * day);
        EXPECT_EQ (WristbandGoals::timeZoneText (c.clock.gmtOffset), c.zone);
        EXPECT_EQ (WristbandGoals::daylightText (c.clock.dstOffset), c.daylight);

        // The date sent for today and tomorrow is a real instant inside that local day: moved
        // into local time by the zone the request names, it lands on the listed day.
        for (const juce::int64 offset : { (juce::int64) 0, day })
        {
            // Takes the start of a listed day, a local midnight counted as UTC, and returns the
            // instant to send for it.
            const auto date = WristbandGoals::goalDate (c.clock, range.start + offset);
            // Goes the way back from the instant to local time, with the same signs as the clock:
            // summer time is added, the offset west is subtracted.
            const auto local = date + ((juce::int64) c.clock.dstOffset - c.clock.gmtOffset) * 1000;
            // Taking off the remainder leaves the start of the day, as the count of milliseconds
            // itself begins at a midnight.
            EXPECT_EQ (local - local % day, c.localDayStart + offset);
            // ... and a real instant near the band's own time, not hours away from it.
            if (offset == 0)
            {
                // The cast comes before the multiplication because the seconds times 1000 do not
                // fit in 32 bits.
                EXPECT_LE (std::abs ((juce::int64) c.clock.seconds * 1000 - date), day);
            }
        }
    }
}

TEST (WristbandGoalDates, BandNamesSentToTheServiceAreChecked)
{
    // Empty and blank names and names with control characters are refused, while letters outside
    // ASCII are welcome. The last two entries test both sides of the length limit.
    const struct
    {
        juce::String name;
        bool acceptable;
    } cases[] = {
        { "Alex's Torvane", true },
        { juce::String::fromUTF8 ("Zo\xc3\xab's band"), true },
        { "", false },
        { "   ", false },
        { "line\nbreak", false },
        { juce::String ("tab\there"), false },
        { juce::String::repeatedString ("x", WristbandGoals::maxBandNameLength), true },
        { juce::String::repeatedString ("x", WristbandGoals::maxBandNameLength + 1), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WristbandGoals::isAcceptableBandName (c.name), c.acceptable) << c.name;
    // The longest name the program makes itself must pass.
    EXPECT_TRUE (WristbandGoals::isAcceptableBandName (
        TorvaneDevice::makeDefaultBandName (juce::String::repeatedString ("n", 27), "Torvane SE")));
}

// The name is put into upper case; letters, spaces and hyphens pass. A name with any other
// character, or with more than 23, is not shortened or stripped but gives an empty text as a
// whole.
TEST (WristbandProfile, SecondBandShowsOnlyPlainUpperCaseFirstNames)
{
    EXPECT_EQ (WristbandProfileSync::bandFirstName ("Ada-Mae Lin"), "ADA-MAE LIN");
    EXPECT_EQ (WristbandProfileSync::bandFirstName ("Zo\xc3\xab"), "");
    EXPECT_EQ (WristbandProfileSync::bandFirstName ("O'Neil"), "");
    EXPECT_EQ (WristbandProfileSync::bandFirstName (juce::String::repeatedString ("A", 23)), juce::String::repeatedString ("A", 23));
    EXPECT_EQ (WristbandProfileSync::bandFirstName (juce::String::repeatedString ("A", 24)), "");
}

//==============================================================================
struct BandKind
{
    const char* scenario;
    // Chooses the additional checks for the second band: its own first name field, its own current
    // goal and its Bluetooth key.
    bool secondGeneration;
};

// Tests that must hold for both bands loop over this table; the others take entry 0, the first
// generation.
const BandKind bandKinds[] = { { "torvane-healthy", false }, { "torvanese-healthy", true } };

// Fixture for both generations of band. setUpMember() registers a band on the service and keeps
// the identity it was given, plugInBand() writes that identity into a simulated band, and run()
// drives one routine to its end. The order matters: plugged in before setUpMember(), a band would
// carry an empty identity.
class WristbandAccountTest : public SimulatedDeviceTest
{
protected:
    /** The band set up on the service for a member (the set-up event not queued). */
    void setUpMember (const char* memberFields = R"({"email": "ada@example.org", "screenName": "ada", "firstName": "Ada",
                                                     "height": 168.0, "weight": 61.5, "heightUnit": "FT/INCHES", "event": false})")
    {
        // The registration goes through the registrar and not through a plugged-in band, so the
        // identity is known before there is a device to hold it.
        band = setUpBand (service(), registrar, memberFields);
    }

    /** A band with the service's identity (and, with `withTokens`, its token pair). */
    Wristband* plugInBand (const BandKind& kind, Json::Value attributes = {}, bool withTokens = true)
    {
        // Written after the caller's attributes were taken over, so the service's identity wins
        // over a value given for the same key.
        attributes["athlete.1.din"] = band.din.toStdString();
        attributes["athlete.1.udi"] = band.udi.toStdString();
        // Without tokens the band has to fetch a pair itself, as it does in the set-up test.
        if (withTokens)
        {
            attributes["athlete.1.accessToken"] = band.accessToken.toStdString();
            attributes["athlete.1.refreshToken"] = band.refreshToken.toStdString();
        }
        auto* model = dynamic_cast<Wristband*> (plugIn (kind.scenario, attributes));
        // Requests take the DIN and UDI from the web manager's variables, so the band's identity
        // is copied there before a test calls a routine.
        if (model != nullptr)
            TorvaneAccessTokens::copyIdentityToRequests (*model, model->getWebManager());
        return model;
    }

    /** Unplugs every band of the test, so that the next one plugged in is the current device. */
    void unplugAll()
    {
        for (const auto& name : pluggedIn)
            unplug (name);
        pluggedIn.clear();
        // The next band may only be plugged in once the manager has let go of the old ones.
        waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true);
    }

    /** A clean service and no band plugged in: each generation of a table starts alike. */
    void startAfresh()
    {
        // The bands go first, so none is still using the service while it is reset. The member is
        // set up last, on the clean service. The reset also starts the request counts again, which
        // lets a loop over both bands expect the same counts each time.
        unplugAll();
        service().reset();
        setUpMember();
    }

    // Returns what the routine threw; the kind is Thrown::nothing if it ended normally.
    Thrown run (const std::function<int()>& routine)
    {
        return catchThrown ([&] { drive (routine, waitMs); });
    }

    // Counts the requests since the service was last reset, those of the member's set-up included.
    int calls (const char* serviceName) { return (int) service().requests (serviceName).size(); }
    Json::Value serviceState() { return service().control ("GET", "/_control/state"); }
    Json::Value serviceDevice()
    {
        // Kept in a variable because the loop runs over a part of it: a temporary would be gone
        // before the first step.
        const auto state = serviceState();
        for (const auto& device : state["devices"])
            if (device["din"].asString() == band.din.toStdString())
                return device;
        // A band the service does not know gives a null value, whose fields read as empty texts
        // and zeros, so memberId() is then 0.
        return {};
    }
    juce::int64 memberId() { return serviceDevice()["memberId"].asInt64(); }

    /** A goal on the service for the band's local today (0) or tomorrow (1). */
    void putGoal (Wristband& model, int dayOffset, double target)
    {
        // Today is taken from the band's clock and not from the computer's, as the two may be in
        // different days.
        const auto range = WristbandGoals::listRange (TorvaneDevice (&model).getClock());
        Json::Value goal;
        // juce::int64 and Json::Int64 need not be the same type; the cast settles which
        // constructor of Json::Value is used.
        goal["memberId"] = (Json::Int64) memberId();
        goal["dailyGoalDate"] = (Json::Int64) (range.start + dayOffset * WristbandGoals::dayMs);
        goal["targetValue"] = target;
        service().control ("POST", "/_control/goals", goal);
    }

    void queueEvent (const char* type, const Json::Value& payload)
    {
        Json::Value event;
        event["udi"] = band.udi.toStdString();
        event["eventType"] = type;
        // Passed on as it is: the unknown event carries an object, the setup_complete events a
        // string that holds JSON text.
        event["payload"] = payload;
        service().control ("POST", "/_control/events", event);
    }

    int pendingEvents()
    {
        int pending = 0;
        const auto state = serviceState();
        // An event without an acked field reads as 0 and so counts as pending.
        for (const auto& event : state["events"])
            pending += event["acked"].asInt() == 0 ? 1 : 0;
        return pending;
    }

    // A web manager for the set-up calls, separate from the one each plugged-in band has.
    TorvaneWebManager registrar;
    // The identity and tokens of the latest setUpMember(); empty until then.
    Band band;
};

//==============================================================================
TEST_F (WristbandAccountTest, ProfileGoalsUnitsAndBandNameComeFromTheServiceToBothBands)
{
    for (const auto& kind : bandKinds)
    {
        SCOPED_TRACE (kind.scenario);
        startAfresh();
        service().control ("POST", "/_control/devices/" + band.din, json (R"({"deviceString": "Ada's own band"})"));
        auto* model = plugInBand (kind);
        ASSERT_NE (model, nullptr);
        // Today and tomorrow get different targets, so a sync that swapped the two days would be
        // noticed.
        putGoal (*model, 0, 3100.0);
        putGoal (*model, 1, 3300.0);

        bool failed = false;
        const auto thrown = run ([&] { return model->syncProfileProtoThread (failed); });
        ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
        EXPECT_FALSE (failed);

        EXPECT_EQ (model->getAttributeAsString (Keys::userName), "ada@example.org");
        EXPECT_EQ (model->getAttributeAsString (Keys::screenName), "ada");
        EXPECT_DOUBLE_EQ (model->getAttributeAsReal (Keys::height, 0), 168.0);
        EXPECT_DOUBLE_EQ (model->getAttributeAsReal (Keys::displayHeight, 0), 168.0);
        EXPECT_DOUBLE_EQ (model->getAttributeAsReal (Keys::weight, 0), 61.5);
        // Here and in the next line the fallback is the opposite of what is expected, so an
        // attribute that was never written fails the check.
        EXPECT_FALSE (model->getAttributeAsBoolean (Keys::heightMetric, true)) << "feet and inches";
        EXPECT_TRUE (model->getAttributeAsBoolean (Keys::weightMetric, false));
        EXPECT_EQ (model->getAttributeAsString (Keys::bandName), "Ada's own band");
        EXPECT_EQ (model->getAttributeAsString (Keys::firstName), "Ada");
        EXPECT_EQ (model->getAttributeAsUInteger (Keys::futureGoal, 0), 3300u);
        // The goals differ by generation: the first band takes today's goal from the service, the
        // second keeps its current one, and both take tomorrow's. The first name on the second
        // band has gone through bandFirstName().
        if (kind.secondGeneration)
        {
            EXPECT_EQ (model->getAttributeAsString (Keys::deviceFirstName), "ADA");
            EXPECT_EQ (model->getAttributeAsString (Keys::pin), "no-pin-yet");
            EXPECT_EQ (model->getAttributeAsUInteger (Keys::currentGoal, 0), 2500u) << "the second band keeps its own";
        }
        else
        {
            EXPECT_EQ (model->getAttributeAsUInteger (Keys::currentGoal, 0), 3100u);
        }
        // The sync sends a name only when the service has none; sending back the one just read
        // would be a needless request.
        EXPECT_EQ (calls ("set-device-info"), 0) << "the member's name is on the service already";
    }
}

// The member's set-up names no device, so the service has no name to give. The default then
// replaces the name the scenario gave the band, and is sent to the service as well.
TEST_F (WristbandAccountTest, ABandWithoutANameOnTheServiceGetsTheDefaultOnBothSides)
{
    setUpMember();
    auto* model = plugInBand (bandKinds[0]);
    ASSERT_NE (model, nullptr);
    bool failed = false;
    const auto thrown = run ([&] { return model->syncProfileProtoThread (failed); });
    ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_EQ (model->getAttributeAsString (Keys::bandName), "VornNet Torvane");
    EXPECT_EQ (serviceDevice()["deviceString"].asString(), "VornNet Torvane");
}

// A refused read must not be taken for an empty name: the sync would then put the default over the
// name the member chose, as it does for a nameless band in the test before.
TEST_F (WristbandAccountTest, AFailedNameReadNeverOverwritesTheMembersName)
{
    setUpMember();
    service().control ("POST", "/_control/devices/" + band.din, json (R"({"deviceString": "Ada's own band"})"));
    auto* model = plugInBand (bandKinds[0]);
    ASSERT_NE (model, nullptr);
    // Refused with an error that is no expired token: the answer arrives, but says nothing
    // about the name.
    service().setFault ("get-device-info", json (R"({"body": "invalid_grant"})"));
    bool failed = false;
    const auto thrown = run ([&] { return model->syncProfileProtoThread (failed); });
    ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_EQ (calls ("set-device-info"), 0);
    EXPECT_EQ (serviceDevice()["deviceString"].asString(), "Ada's own band");
    EXPECT_EQ (model->getAttributeAsString (Keys::bandName), "Alex's Torvane") << "the band keeps its name too";
}

// In this imprint state the sync returns without asking the service for anything. That is not a
// failure, and the scenario's screen name stays.
TEST_F (WristbandAccountTest, ProfileSyncLeavesAnUnfinishedBandAlone)
{
    setUpMember();
    auto* model = plugInBand (bandKinds[0], json (R"({"athlete.1.imprint-state": {"uint": 10}})"));
    ASSERT_NE (model, nullptr);
    bool failed = false;
    const auto thrown = run ([&] { return model->syncProfileProtoThread (failed); });
    EXPECT_EQ (thrown.kind, Thrown::nothing);
    EXPECT_FALSE (failed);
    EXPECT_EQ (calls ("get-profile"), 0);
    EXPECT_EQ (model->getAttributeAsString (Keys::screenName), "alexruns");
}

// The fault has no count, so the call is refused again after the token refresh and the routine
// throws a web error. The member's data on the band must be as it was.
TEST_F (WristbandAccountTest, AProfileThatCannotBeFetchedFailsTheSyncAndWritesNothing)
{
    setUpMember();
    // Starts the display height at a value unlike the stored height of 170, so that its return to
    // that height can be seen although the profile never arrives.
    auto* model = plugInBand (bandKinds[0], json (R"({"athlete.1.display-height": {"real": 1.0}})"));
    ASSERT_NE (model, nullptr);
    service().setFault ("get-profile", json (R"({"body": "invalid_token"})"));
    bool failed = false;
    const auto thrown = run ([&] { return model->syncProfileProtoThread (failed); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.serviceId, 6);
    EXPECT_EQ (calls ("get-profile"), 2) << "one retry after one refresh";
    EXPECT_EQ (calls ("refresh-access-token"), 1);
    EXPECT_EQ (model->getAttributeAsString (Keys::screenName), "alexruns");
    EXPECT_DOUBLE_EQ (model->getAttributeAsReal (Keys::displayHeight, 0), 170.0) << "display height back to the stored height";
}

//==============================================================================
TEST_F (WristbandAccountTest, StagedChangesReachTheServiceAndOnlyTheirNamesClear)
{
    for (const auto& kind : bandKinds)
    {
        SCOPED_TRACE (kind.scenario);
        startAfresh();
        auto* model = plugInBand (kind, json (R"({"athlete.1.staged.goal": {"uint": 4100}, "athlete.1.staged.future.goal": {"uint": 4200},
                                                 "staged.device.band-name": "Ada's fast band"})"));
        ASSERT_NE (model, nullptr);
        // With just today's goal on the service, one call to update and one to create are
        // expected, so both ways are covered in a single run.
        putGoal (*model, 0, 3000.0);  // today's exists and is updated; tomorrow's is created

        juce::NamedValueSet pending;
        pending.set (Wristband::pendingCurrentGoal, true);
        pending.set (Wristband::pendingFutureGoal, true);
        pending.set (Wristband::pendingBandName, true);
        // A name the wristband does not handle, to show that the routine clears its own names and
        // not the whole set.
        pending.set ("weight", 70);
        const auto thrown = run ([&] { return model->setUserInfoProtoThread (pending); });
        ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;

        EXPECT_EQ (pending.size(), 1);
        EXPECT_TRUE (pending.contains ("weight")) << "not a wristband change: left alone";
        EXPECT_EQ (calls ("update-daily-goal"), 1);
        EXPECT_EQ (calls ("create-daily-goal"), 1);
        juce::Array<double> targets;
        const auto state = serviceState();
        for (const auto& goal : state["goals"])
            targets.add (goal["target_value"].asDouble());
        EXPECT_TRUE (targets.contains (4100.0) && targets.contains (4200.0)) << Json::FastWriter().write (state["goals"]);
        EXPECT_EQ (serviceDevice()["deviceString"].asString(), "Ada's fast band");
        EXPECT_EQ (model->getAttributeAsString (Keys::bandName), "Ada's fast band");
        EXPECT_EQ (model->getAttributeAsUInteger (Keys::currentGoal, 0), 4100u);
        EXPECT_EQ (model->getAttributeAsUInteger (Keys::futureGoal, 0), 4200u);

        // Read back through the listing: both goals now sit in the band's today and tomorrow.
        bool failed = true;
        ASSERT_EQ (run ([&] { return model->getAccount().goals.getDailyGoalsProtoThread (failed); }).kind, Thrown::nothing);
        EXPECT_FALSE (failed) << "every listed goal falls on the band's today or tomorrow";
    }
}

// Two failures of different kinds: the service refuses the goal, and the name is too long to be
// sent at all. Neither throws; both names stay pending for another attempt, and the band keeps its
// old goal and name.
TEST_F (WristbandAccountTest, FailedPushesKeepTheirChangesPending)
{
    setUpMember();
    auto* model = plugInBand (bandKinds[0], json (R"({"athlete.1.staged.goal": {"uint": 4100},
                                                     "staged.device.band-name": "A name far too long for any wristband to show"})"));
    ASSERT_NE (model, nullptr);
    // No goal was put on the service, so the staged one has to be created, which is the call
    // refused here.
    service().setFault ("create-daily-goal", json (R"({"body": "invalid_token"})"));
    juce::NamedValueSet pending;
    pending.set (Wristband::pendingCurrentGoal, true);
    pending.set (Wristband::pendingBandName, true);
    const auto thrown = run ([&] { return model->setUserInfoProtoThread (pending); });
    ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_TRUE (pending.contains (Wristband::pendingCurrentGoal));
    EXPECT_TRUE (pending.contains (Wristband::pendingBandName));
    EXPECT_EQ (calls ("set-device-info"), 0) << "an unfit name is never sent";
    EXPECT_EQ (model->getAttributeAsUInteger (Keys::currentGoal, 0), 2500u);
    EXPECT_EQ (model->getAttributeAsString (Keys::bandName), "Alex's Torvane");
}

//==============================================================================
TEST_F (WristbandAccountTest, SetupCompleteFinishesTheSetUpAndAnUnknownEventDoesNotBlockIt)
{
    for (const auto& kind : bandKinds)
    {
        SCOPED_TRACE (kind.scenario);
        startAfresh();
        auto* model = plugInBand (kind, json (R"({"athlete.1.imprint-state": {"uint": 5}, "device.band-name": ""})"), false);
        ASSERT_NE (model, nullptr);
        // Queued first, so an event the band does not know stands in front of the one that
        // matters.
        queueEvent ("firmware_party", Json::Value (Json::objectValue));
        queueEvent ("setup_complete", Json::Value (R"({"dailyGoal": 3600, "band_name": "Ada's band"})"));

        juce::String pin;
        // Starts as true to show that the routine writes it.
        bool changed = true;
        const auto thrown = run ([&] { return model->checkWebForChangesProtoThread (pin, changed); });
        ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
        EXPECT_FALSE (changed);
        EXPECT_EQ (model->getImprintState(), 100u);
        EXPECT_TRUE (model->getAttributeAsBoolean (Keys::imprinted, false));
        EXPECT_FALSE (model->isWebCheckDue()) << "a finished band is not polled";
        EXPECT_NE (model->getAttributeAsString (Keys::accessToken), "");
        // The goal of 3600 from the event ends up in the staged, future and current goals alike.
        EXPECT_EQ (model->getAttributeAsUInteger (Keys::stagedGoal, 0), 3600u);
        EXPECT_EQ (model->getAttributeAsUInteger (Keys::futureGoal, 0), 3600u);
        EXPECT_EQ (model->getAttributeAsUInteger (Keys::currentGoal, 0), 3600u);
        EXPECT_EQ (model->getAttributeAsString (Keys::bandName), "Ada's band");
        EXPECT_EQ (serviceDevice()["deviceString"].asString(), "Ada's band");
        EXPECT_EQ (pendingEvents(), 0) << "both events acknowledged";
        EXPECT_TRUE (logSinceStart().contains ("received Unknown Event: firmware_party"));
        if (kind.secondGeneration)
        {
            std::vector<juce::uint8> key;
            ASSERT_TRUE (getBinaryAttribute (*model, Keys::bleAuthenticationKey, key));
            // Has to stop the test on failure, because the next check reads the first byte of the
            // key.
            ASSERT_EQ (key.size(), 16u);
            EXPECT_NE (key, std::vector<juce::uint8> (16, key[0])) << "not one byte repeated";
            // Two keys made independently must differ, which a constant built into the program
            // would not.
            EXPECT_NE (key, WristbandWebEvents::makeAuthenticationKey()) << "each pairing has a key of its own";
        }
    }
}

// The profile request fails once, in the middle of finishing the set-up. The band must not count
// as finished and the event must stay unacknowledged, so the next check is offered it again and
// completes the work.
TEST_F (WristbandAccountTest, AFailedSetUpCompletionIsRetriedInsteadOfStrandingTheBand)
{
    setUpMember();
    auto* model = plugInBand (bandKinds[0], json (R"({"athlete.1.imprint-state": {"uint": 5}})"), false);
    ASSERT_NE (model, nullptr);
    // An empty payload brings neither a goal nor a name.
    queueEvent ("setup_complete", Json::Value ("{}"));

    juce::String pin;
    bool changed = false;
    service().setFault ("get-profile", json (R"({"status": 500, "errorCode": "0x1", "count": 1})"));
    const auto first = run ([&] { return model->checkWebForChangesProtoThread (pin, changed); });
    EXPECT_NE (first.kind, Thrown::nothing);
    EXPECT_LT (model->getImprintState(), 100u);
    EXPECT_EQ (pendingEvents(), 1) << "not acknowledged: offered again";

    const auto second = run ([&] { return model->checkWebForChangesProtoThread (pin, changed); });
    ASSERT_EQ (second.kind, Thrown::nothing) << second.message;
    EXPECT_EQ (model->getImprintState(), 100u);
    EXPECT_EQ (pendingEvents(), 0);
    EXPECT_EQ (model->getAttributeAsString (Keys::bandName), "Alex's Torvane") << "a band with a name keeps it";
}

// A service whose event list is junk is not asked every three seconds for as long as the band
// stays plugged in: each such answer makes the next check wait twice as long as the last, from
// 30 s up to 15 minutes. The check times are the band's own counter, bracketed here.
TEST_F (WristbandAccountTest, JunkEventListsMakeTheChecksBackOffFromHalfAMinuteToAQuarterOfAnHour)
{
    const struct
    {
        const char* label;
        // None of the faults has a count, so each check in the inner loop gets junk, until the
        // next case resets the service.
        const char* fault;
        const char* logged;
    } cases[] = {
        { "not JSON", R"({"text": "<html>busy</html>", "contentType": "application/json"})", "ERROR Parsing JSON, HTTP 200" },
        { "broken JSON", R"({"body": "malformed"})", "ERROR Parsing JSON, HTTP 200" },
        { "status not success", R"({"text": "{\"status\": \"busy\"}", "contentType": "application/json"})",
          "Received unsuccessful event" },
    };
    constexpr juce::uint32 second = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        startAfresh();
        auto* model = plugInBand (bandKinds[0], json (R"({"athlete.1.imprint-state": {"uint": 5}})"));
        ASSERT_NE (model, nullptr);
        service().setFault ("get-events", json (c.fault));
        const auto& events = model->getAccount().events;
        int checks = 0;
        // Each wait is twice the last until the limit: 480 s would double to 960 s, which is cut
        // to 900 s and then stays there. The loop calls the routine at once each time and does not
        // sit out the waits.
        for (const juce::uint32 delayMs : { 30 * second, 60 * second, 120 * second, 240 * second, 480 * second, 900 * second,
                                           900 * second })
        {
            SCOPED_TRACE (delayMs);
            juce::String pin;
            bool changed = true;
            // The failed check happens at an unknown moment between before and after, so its wait
            // ends between before + delayMs and after + delayMs. Just before the first of these it
            // must still be running, and at the second it must be over.
            const auto before = juce::Time::getMillisecondCounter();
            const auto thrown = run ([&] { return model->checkWebForChangesProtoThread (pin, changed); });
            const auto after = juce::Time::getMillisecondCounter();
            ++checks;
            ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
            EXPECT_FALSE (model->isWebCheckDue());
            // One ordinary interval later the band is still waiting, so the normal polling has
            // really been held back.
            EXPECT_TRUE (events.isWaitingAfterFailedCheck (after + Wristband::webCheckIntervalMs + 1)) << "not every 3 s";
            EXPECT_TRUE (events.isWaitingAfterFailedCheck (before + delayMs - 1));
            EXPECT_FALSE (events.isWaitingAfterFailedCheck (after + delayMs));
        }
        // Each direct call reached the service: the wait is applied by isWebCheckDue() and not by
        // the routine itself.
        EXPECT_EQ (calls ("get-events"), checks);
        EXPECT_EQ (model->getImprintState(), 5u);
        EXPECT_TRUE (logSinceStart().contains (c.logged));
    }
}

TEST (WristbandWebEventsPin, DiscoveryTokenIsTheFirstSixBytesOfThePinsDigest)
{
    // MD5 gives 16 bytes, of which the first six are kept.
    std::vector<juce::uint8> out;
    ASSERT_TRUE (WristbandWebEvents::hashPin ("1234", out));
    // MD5 ("1234") = 81dc9bdb52d04dc20036dbd8313ed055
    EXPECT_EQ (out, (std::vector<juce::uint8> { 0x81, 0xdc, 0x9b, 0xdb, 0x52, 0xd0 }));
    std::vector<juce::uint8> none;
    // An empty PIN is refused, and nothing is written to the result.
    EXPECT_FALSE (WristbandWebEvents::hashPin ({}, none));
    EXPECT_TRUE (none.empty());
}

//==============================================================================
class WristbandDesktopDataTest : public WristbandAccountTest
{
protected:
    /** A band that lost its DIN and UDI, known on the service by its serial number. */
    Wristband* plugInLostBand (const char* scenario, const char* serial)
    {
        setUpMember();
        // The serial number is pasted into the JSON text as it is, so it must not contain quotes
        // or backslashes.
        service().control ("POST", "/_control/devices/" + band.din, json ((R"({"serialNumber": ")" + std::string (serial) + "\"}").c_str()));
        Json::Value attributes;
        // The tokens are still on the band while the DIN and UDI are left out, so it can call the
        // service but has to learn from it who it is.
        attributes["athlete.1.accessToken"] = band.accessToken.toStdString();
        attributes["athlete.1.refreshToken"] = band.refreshToken.toStdString();
        return dynamic_cast<Wristband*> (plugIn (scenario, attributes));
    }
};

// The rebuild finds the band on the service by its serial number and writes back the DIN and UDI.
// The upload at the end proves that the restored identity really works for requests.
TEST_F (WristbandDesktopDataTest, ABandThatLostItsIdentityGetsItBackAndSyncsAgain)
{
    auto* model = plugInLostBand ("torvane-lost-identity", "TV1A00412879");
    ASSERT_NE (model, nullptr);
    // Makes sure the data does not already count as both current and valid, or the rebuild would
    // have nothing to show.
    EXPECT_FALSE (model->isDesktopDataCurrent() && model->getAttributeAsBoolean (Keys::desktopDataValid, true));

    const auto thrown = run ([&] { return model->rebuildDesktopDataProtoThread(); });
    ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_EQ (model->getAttributeAsString (Keys::din), band.din);
    EXPECT_EQ (model->getAttributeAsString (Keys::udi), band.udi);
    EXPECT_EQ (model->getImprintState(), 100u) << "the set-up stands: uploads go on";
    EXPECT_TRUE (model->isDesktopDataCurrent());

    bool uploaded = false, failed = false;
    const auto upload = run ([&] { return model->uploadWorkoutsProtoThread (uploaded, failed, {}, {}); });
    ASSERT_EQ (upload.kind, Thrown::nothing) << upload.message;
    EXPECT_TRUE (uploaded);
    EXPECT_FALSE (failed);
    EXPECT_EQ (calls ("sync"), 1);
}

TEST_F (WristbandDesktopDataTest, TheSecondBandGetsItsIdentityBackToo)
{
    auto* model = plugInLostBand ("torvanese-lost-identity", "TS2B00981241");
    ASSERT_NE (model, nullptr);
    const auto thrown = run ([&] { return model->rebuildDesktopDataProtoThread(); });
    ASSERT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_EQ (model->getAttributeAsString (Keys::din), band.din);
    EXPECT_EQ (model->getAttributeAsString (Keys::udi), band.udi);
    EXPECT_EQ (model->getImprintState(), 100u);
}

// The service knows the member's band by a serial number that the plugged-in one does not have, so
// the search finds no match. The routine throws, the DIN stays empty, and the imprint state is
// lowered to 20 instead of staying at 100 as after a successful rebuild.
TEST_F (WristbandDesktopDataTest, ABandTheMemberDoesNotHaveIsLoweredSoTheSetUpCanRun)
{
    auto* model = plugInLostBand ("torvane-lost-identity", "SOMEONE-ELSES-BAND");
    ASSERT_NE (model, nullptr);
    const auto thrown = run ([&] { return model->rebuildDesktopDataProtoThread(); });
    EXPECT_EQ (thrown.kind, Thrown::linkora);
    EXPECT_EQ (thrown.code, 12);
    EXPECT_EQ (thrown.subCode, 1) << "DIN not set";
    EXPECT_EQ (model->getImprintState(), 20u);
    EXPECT_TRUE (model->getAttributeAsString (Keys::din).isEmpty());
    EXPECT_TRUE (logSinceStart().contains ("No matching device found"));
}
} // namespace Linkora::Test
