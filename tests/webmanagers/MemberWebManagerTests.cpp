// The member web manager's PIN flow, PIN hash, sync-complete notice, token and browser
// launch against the local member web service.

#include "MemberServiceFixture.h"
#include "OffMessageThread.h"
#include "StateRecordingUserInterface.h"
#include "web/WebManager.h"
#include "web/WebManagerSupport.h"

#include <juce_events/juce_events.h>
#include <map>

namespace Linkora::Test
{
namespace
{
/** A device's text attributes. */
struct FakeDevice : WebManager::MemberAttributes
{
    // Reading goes through operator[], so asking for a missing key adds it with an empty value. A
    // check by count() therefore finds nothing only while the key has been neither written nor
    // read through this device.
    juce::String getTextAttribute (const juce::String& key) override { return attributes[key]; }
    void setTextAttribute (const juce::String& key, const juce::String& value) override { attributes[key] = value; }
    std::map<juce::String, juce::String> attributes;
};

juce::String xmlAnswer (const juce::String& children)
{
    return "<response><status>success</status>" + children + "</response>";
}
} // namespace

class MemberWebManagerTest : public MemberServiceTest
{
protected:
    // Repeats the routine until it answers 0 and leaves the outcome in `ok` and `pin`. With
    // useStoredPin the check begins with the PIN stored under athlete.1.pin. What the routine
    // throws passes through to the caller.
    int verifyUser (bool useStoredPin)
    {
        return drive ([&] { return manager.getVerifiedUserProtoThread (device, useStoredPin, ok, pin); });
    }

    WebManager manager;
    FakeDevice device;
    bool ok = false;
    juce::String pin;
};

TEST_F (MemberWebManagerTest, PinStaysUnconfirmedUntilTheMemberConfirmsItThenTheProfileIsCopied)
{
    // A new PIN that the member has not confirmed yet already counts as a good end: `ok` is true,
    // and the PIN is stored on the device so that a later run can take it up again.
    verifyUser (false);
    ASSERT_TRUE (ok);
    EXPECT_EQ (pin.length(), 6);
    EXPECT_EQ (device.attributes["athlete.1.pin"], pin);
    EXPECT_EQ (device.attributes.count ("athlete.1.userName"), 0u);   // unconfirmed: no profile

    // The date of birth goes in as milliseconds since 1970: 4017 days of 86,400,000 ms. It has to
    // come out on the device as year/month/day text, which the check on athlete.1.dob compares.
    Json::Value confirm = json (R"({"email": "dee@example.org", "screenName": "dee", "gender": "F",
                                    "dateOfBirth": 347068800000})");   // 1980-12-31
    confirm["pin"] = pin.toStdString();
    service().control ("POST", "/_control/pins/confirm", confirm);

    // verifyUser writes into `pin`, so the first value is copied before the second run; otherwise
    // the comparison would set the PIN against itself.
    const auto firstPin = pin;
    verifyUser (true);
    ASSERT_TRUE (ok);
    EXPECT_EQ (pin, firstPin);
    EXPECT_EQ (device.attributes["athlete.1.userName"], "dee@example.org");
    EXPECT_EQ (device.attributes["athlete.1.screenName"], "dee");
    EXPECT_EQ (device.attributes["athlete.1.gender"], "F");
    EXPECT_EQ (device.attributes["athlete.1.dob"], "1980/12/31");
    EXPECT_EQ (service().requests ("generate_pin").size(), 1u);
}

// The device holds 135791, which the service answers with `replace` and 246810. The first query
// learns the new PIN, the second finds it unconfirmed and ends the check, hence two attempts. The
// device must then hold the new PIN, or the next run would start from the replaced one again.
TEST_F (MemberWebManagerTest, ReplacedPinIsFollowedToItsSuccessor)
{
    service().control ("POST", "/_control/pins", json (R"({"pin": "246810", "status": "unconfirmed"})"));
    service().control ("POST", "/_control/pins", json (R"({"pin": "135791", "status": "replace", "replacement": "246810"})"));
    device.attributes["athlete.1.pin"] = "135791";
    verifyUser (true);
    ASSERT_TRUE (ok);
    EXPECT_EQ (pin, "246810");
    EXPECT_EQ (device.attributes["athlete.1.pin"], "246810");
    EXPECT_EQ (manager.getPinAttempts(), 2);
}

TEST_F (MemberWebManagerTest, InvalidPinThrows)
{
    service().control ("POST", "/_control/pins", json (R"({"pin": "111222", "status": "invalid"})"));
    device.attributes["athlete.1.pin"] = "111222";
    const auto thrown = catchThrown ([&] { verifyUser (true); });
    EXPECT_EQ (thrown.kind, Thrown::linkora);
    EXPECT_EQ (thrown.code, 12);
    EXPECT_EQ (thrown.subCode, 9);
    EXPECT_EQ (thrown.message, "get PIN status returned 'invalid'");
    // Idle again: the next call starts afresh.
    service().reset();
    verifyUser (false);
    EXPECT_TRUE (ok);
}

TEST_F (MemberWebManagerTest, UnknownStatusesEndTheCheckAfterFiveQueries)
{
    // Each query gets the unknown status `pending`, and each time a new PIN is generated. The
    // check stops at five queries: 424242 and four generated PINs are asked about, the fifth
    // generated PIN is not. That makes five requests on both services.
    service().setFault ("get_pin_status", rawAnswer (200, xmlAnswer ("<pinStatus>pending</pinStatus>"), "application/xml"));
    std::unique_ptr<juce::XmlElement> answer;
    drive ([&] { return manager.getVerifiedPinProtoThread ("424242", pin, answer, ok); });
    EXPECT_FALSE (ok);
    EXPECT_EQ (answer, nullptr);
    EXPECT_EQ (manager.getPinAttempts(), 5);
    EXPECT_EQ (service().requests ("get_pin_status").size(), 5u);
    EXPECT_EQ (service().requests ("generate_pin").size(), 5u);   // a fresh PIN after each unknown status
}

TEST_F (MemberWebManagerTest, DateOfBirthIsStoredOnlyWhenItIsADate)
{
    struct Case
    {
        const char* dob;
        const char* stored;   // nullptr: not stored
    };
    // The text is read month first: 12/31/1980 becomes 1980/12/31, and 1/2/2001 becomes 2001/1/2
    // with no zeros added. Month 13, the year 1899 and dashes as separators are turned down.
    const Case cases[] = { { "12/31/1980", "1980/12/31" }, { "1/2/2001", "2001/1/2" }, { "13/01/1980", nullptr },
                           { "12/31/1899", nullptr },     { "12-31-1980", nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dob);
        service().setFault ("get_pin_status", rawAnswer (200, xmlAnswer (juce::String ("<pinStatus>confirmed</pinStatus><dateOfBirth>") + c.dob
                                                                         + "</dateOfBirth>"),
                                                         "application/xml"));
        // Clearing takes away a date stored by the case before; without it the cases that expect
        // none could find the old one. The PIN is put back because the run starts from the stored
        // one.
        device.attributes.clear();
        device.attributes["athlete.1.pin"] = "777777";
        verifyUser (true);
        ASSERT_TRUE (ok);
        if (c.stored != nullptr)
            EXPECT_EQ (device.attributes["athlete.1.dob"], c.stored);
        else
            EXPECT_EQ (device.attributes.count ("athlete.1.dob"), 0u);
    }
}

TEST_F (MemberWebManagerTest, UnreadableOrRefusedPinAnswerLeavesNoPin)
{
    struct Case
    {
        Json::Value fault;
    };
    const Case cases[] = { { json (R"({"body": "malformed"})") },
                           { json (R"({"status": 500, "body": "failure"})") },
                           { rawAnswer (200, xmlAnswer (""), "application/xml") } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault.toStyledString());
        drive ([&] { return manager.generatePinProtoThread(); });   // a good PIN first
        ASSERT_TRUE (manager.hasPin());
        service().setFault ("generate_pin", c.fault);
        drive ([&] { return manager.generatePinProtoThread(); });
        EXPECT_FALSE (manager.hasPin());
        service().reset();
    }
}

TEST_F (MemberWebManagerTest, PinStatusFailures)
{
    // A 503 on this query is thrown with its HTTP status and the service id 24, while the 403 used
    // further down ends the same routine without an exception.
    service().setFault ("get_pin_status", json (R"({"status": 503, "body": "failure"})"));
    auto thrown = catchThrown ([&] { drive ([&] { return manager.getPinStatusProtoThread ("123456"); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 503);
    EXPECT_EQ (thrown.serviceId, 24);

    // A group without definitions fails with service error code 1, and the id is that of the
    // routine called: 23 for generating a PIN, where the status query above gave 24.
    WebManager missing ("no-such-group");
    thrown = catchThrown ([&] { drive ([&] { return missing.generatePinProtoThread(); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.serviceErrorCode, 1);
    EXPECT_EQ (thrown.serviceId, 23);
    EXPECT_FALSE (missing.hasPin());
}

TEST_F (MemberWebManagerTest, PinHashFillsEightBytes)
{
    drive ([&] { return manager.generatePinProtoThread(); });
    drive ([&] { return manager.getPinHashProtoThread (manager.getCurrentPin(), ok); });
    ASSERT_TRUE (ok);
    // The eighth byte stays zero when the hash text has fewer than eight characters, as with `abc`
    // below, so a non-zero value shows that the service's hash filled the whole array.
    EXPECT_NE (manager.getPinHashBytes()[7], 0);

    struct Case
    {
        const char* hash;
        std::array<juce::uint8, 8> bytes;
    };
    // The bytes are the characters of the text: a short one is filled up with zeros, a long one is
    // cut after eight, so 0123456789 keeps 0 to 7. As the run before filled the last byte too, the
    // zeros after `abc` also show that old bytes are cleared.
    const Case cases[] = { { "abc", { 'a', 'b', 'c', 0, 0, 0, 0, 0 } }, { "0123456789", { '0', '1', '2', '3', '4', '5', '6', '7' } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hash);
        service().setFault ("hashme", rawAnswer (200, xmlAnswer (juce::String ("<hash>") + c.hash + "</hash>"), "application/xml"));
        drive ([&] { return manager.getPinHashProtoThread ("123456", ok); });
        EXPECT_TRUE (ok);
        EXPECT_EQ (manager.getPinHashBytes(), c.bytes);
    }

    service().reset();
    drive ([&] { return manager.getPinHashProtoThread ("000000", ok); });   // a PIN never issued
    EXPECT_FALSE (ok);
}

TEST_F (MemberWebManagerTest, SyncCompleteAcceptedOnlyForAKnownPin)
{
    drive ([&] { return manager.generatePinProtoThread(); });
    drive ([&] { return manager.syncCompleteProtoThread (manager.getCurrentPin(), ok); });
    EXPECT_TRUE (ok);
    // Index 0 is the accepted call, the first since the reset. The PIN travels as form text, for
    // example pin=123456, not as JSON or XML.
    EXPECT_EQ (service().requests ("sync_complete")[0]["body"].asString(), ("pin=" + manager.getCurrentPin()).toStdString());
    drive ([&] { return manager.syncCompleteProtoThread ("000000", ok); });
    EXPECT_FALSE (ok);
}

TEST_F (MemberWebManagerTest, GenerateTokenAnswersTheTokenOrTheEmptyText)
{
    drive ([&] { return manager.generatePinProtoThread(); });
    const auto currentPin = manager.getCurrentPin();
    // The blocking form answers the empty text when it is called on the message thread, so a
    // direct call here would look like a refusal.
    EXPECT_EQ (offMessageThread ([&] { return manager.generateToken (currentPin); }).length(), 32);
    EXPECT_EQ (offMessageThread ([&] { return manager.generateToken ("000000"); }), "");   // refused

    // The limit is lowered below the delay so that the call gives up waiting. It is a static
    // setting, not one of this manager, so the default has to be put back before other tests run.
    WebManager::setBlockingLimitMs (300);
    service().setFault ("generate_token", json (R"({"delay": 3})"));
    EXPECT_EQ (offMessageThread ([&] { return manager.generateToken (currentPin); }), "");
    WebManager::setBlockingLimitMs (WebManager::defaultBlockingLimitMs);

    WebManager missing ("no-such-group");
    EXPECT_EQ (offMessageThread ([&] { return missing.generateToken ("123456"); }), "");
}

TEST_F (MemberWebManagerTest, DetachedDeviceEndsEveryRoutineWithoutResult)
{
    drive ([&] { return manager.generatePinProtoThread(); });
    // Copied because the first routine in the list gives up the manager's own PIN when it ends
    // without a result.
    const auto goodPin = manager.getCurrentPin();
    service().setFault ("*", json (R"({"delay": 2})"));
    const std::vector<std::pair<const char*, std::function<int()>>> routines = {
        { "generate_pin", [&] { return manager.generatePinProtoThread(); } },
        { "get_pin_status", [&] { return manager.getPinStatusProtoThread (goodPin); } },
        { "hashme", [&] { return manager.getPinHashProtoThread (goodPin, ok); } },
        { "sync_complete", [&] { return manager.syncCompleteProtoThread (goodPin, ok); } },
    };
    for (const auto& [name, routine] : routines)
    {
        SCOPED_TRACE (name);
        ok = true;
        // The first call sends the request and answers non-zero while it waits. The second finds
        // no device attached and has to end with 0 at once, though the answer is still on its way.
        ASSERT_NE (routine(), 0);
        attachedDevices = 0;
        EXPECT_EQ (routine(), 0);
        attachedDevices = 1;
    }
    EXPECT_FALSE (ok);
    EXPECT_FALSE (manager.hasPin());
}

//==============================================================================
// Every request routine against each way its service can fail: none of them may leave a
// result standing (a PIN, a status answer, a success flag, a token), and only a service
// missing from the catalogue throws.
namespace
{
/** What a member routine produced; primed with a result that the failure must clear. */
struct MemberResult
{
    // The starting values count for the service missing from the catalogue, where no good run
    // comes first: even a call that throws must have cleared the flag and emptied the token
    // before.
    bool ok = true;
    juce::String token = "stale-token";
};

// Gives five routines with different parameters one common form, so that a single loop can run
// them. `call` makes one step and answers 0 when the routine has ended; `produced` looks for the
// result where that routine leaves it, in the manager or in MemberResult.
struct MemberRoutine
{
    const char* service;
    int serviceId;
    std::function<int (WebManager&, const juce::String& pin, MemberResult&)> call;
    std::function<bool (const WebManager&, const MemberResult&)> produced;
};

const std::vector<MemberRoutine>& memberRoutines()
{
    static const std::vector<MemberRoutine> table = {
        { "generate_pin", 23, [] (WebManager& m, const juce::String&, MemberResult&) { return m.generatePinProtoThread(); },
          [] (const WebManager& m, const MemberResult&) { return m.hasPin(); } },
        { "get_pin_status", 24, [] (WebManager& m, const juce::String& pin, MemberResult&) { return m.getPinStatusProtoThread (pin); },
          [] (const WebManager& m, const MemberResult&) { return m.getPinStatusAnswer() != nullptr; } },
        { "hashme", 25, [] (WebManager& m, const juce::String& pin, MemberResult& r) { return m.getPinHashProtoThread (pin, r.ok); },
          [] (const WebManager&, const MemberResult& r) { return r.ok; } },
        { "sync_complete", 26, [] (WebManager& m, const juce::String& pin, MemberResult& r) { return m.syncCompleteProtoThread (pin, r.ok); },
          [] (const WebManager&, const MemberResult& r) { return r.ok; } },
        { "generate_token", 5,
          [] (WebManager& m, const juce::String& pin, MemberResult& r) { return m.generateTokenProtoThread (pin, r.token, r.ok); },
          [] (const WebManager&, const MemberResult& r) { return r.ok || r.token.isNotEmpty(); } },
    };
    return table;
}

// The first three are faults set on the service. missingFromCatalogue comes from the group the
// manager is built with, and detachedInFlight from a delayed answer together with a device count
// of 0.
enum class MemberFault
{
    malformed,
    dropped,
    refused,
    missingFromCatalogue,
    detachedInFlight
};
} // namespace

TEST_F (MemberWebManagerTest, EveryRoutineEndsWithoutResultWhenItsServiceFails)
{
    const std::pair<MemberFault, const char*> faults[] = { { MemberFault::malformed, "malformed" },
                                                           { MemberFault::dropped, "dropped" },
                                                           { MemberFault::refused, "refused" },
                                                           { MemberFault::missingFromCatalogue, "missing" },
                                                           { MemberFault::detachedInFlight, "detached" } };
    // Five routines against five faults make 25 passes, each with a reset service and a manager of
    // its own, so neither a fault nor a result carries over to the next.
    for (const auto& routine : memberRoutines())
        for (const auto& [fault, faultName] : faults)
        {
            SCOPED_TRACE (juce::String (routine.service) + ", " + faultName);
            service().reset();
            const bool missing = fault == MemberFault::missingFromCatalogue;
            WebManager member (missing ? "no-such-group" : "sd");

            // A good run first, so that there is a result the failure must take back.
            MemberResult result;
            juce::String goodPin = "123456";
            if (! missing)
            {
                // The PIN is fetched from the service because hashme, sync_complete and
                // generate_token are refused for one it did not issue. The assertion after the
                // good run makes sure that there is a result to lose.
                drive ([&] { return member.generatePinProtoThread(); });
                goodPin = member.getCurrentPin();
                drive ([&] { return routine.call (member, goodPin, result); });
                ASSERT_TRUE (routine.produced (member, result));
            }

            Thrown thrown;
            switch (fault)
            {
                case MemberFault::malformed: service().setFault (routine.service, json (R"({"body": "malformed"})")); break;
                case MemberFault::dropped:   service().setFault (routine.service, json (R"({"drop": true})")); break;
                case MemberFault::refused:   service().setFault (routine.service, json (R"({"status": 403, "body": "failure"})")); break;
                case MemberFault::missingFromCatalogue: break;
                case MemberFault::detachedInFlight:     service().setFault (routine.service, json (R"({"delay": 2})")); break;
            }
            // drive() repeats the call until it answers 0, so it leaves no place to detach the
            // device. This case makes the two calls itself: one to send the request, one after the
            // count has dropped to 0.
            if (fault == MemberFault::detachedInFlight)
            {
                ASSERT_NE (routine.call (member, goodPin, result), 0);
                attachedDevices = 0;
                thrown = catchThrown ([&] { EXPECT_EQ (routine.call (member, goodPin, result), 0); });
                // Put back inside the loop, since TearDown restores the count only after the whole
                // test and the next pass needs a device.
                attachedDevices = 1;
            }
            else
                thrown = catchThrown ([&] { drive ([&] { return routine.call (member, goodPin, result); }); });

            EXPECT_FALSE (routine.produced (member, result));
            if (missing)
            {
                EXPECT_EQ (thrown.kind, Thrown::web);
                EXPECT_EQ (thrown.httpStatus, 0);
                EXPECT_EQ (thrown.serviceId, routine.serviceId);
                EXPECT_EQ (thrown.serviceErrorCode, 1);
                // Idle again: the next call starts afresh and fails the same way.
                EXPECT_EQ (catchThrown ([&] { routine.call (member, goodPin, result); }).serviceErrorCode, 1);
            }
            else
                EXPECT_EQ (thrown.kind, Thrown::nothing);
        }
}

TEST_F (MemberWebManagerTest, BlockingTokenCallAnswersTheEmptyTextForEveryFailure)
{
    drive ([&] { return manager.generatePinProtoThread(); });
    const auto goodPin = manager.getCurrentPin();
    for (const char* fault : { R"({"body": "malformed"})", R"({"drop": true})", R"({"status": 403, "body": "failure"})" })
    {
        SCOPED_TRACE (fault);
        service().setFault ("generate_token", json (fault));
        EXPECT_EQ (offMessageThread ([&] { return manager.generateToken (goodPin); }), "");
    }
    service().setFault ("generate_token", json (R"({"delay": 2})"));
    // Here the device is gone before the call begins, unlike in the routine test above, where it
    // goes while the request is in flight. TearDown puts the count back.
    attachedDevices = 0;
    EXPECT_EQ (offMessageThread ([&] { return manager.generateToken (goodPin); }), "");
}

TEST_F (MemberWebManagerTest, BlockingTokenCallRunsNoMessagesAndIsRefusedOnTheMessageThread)
{
    drive ([&] { return manager.generatePinProtoThread(); });
    const auto goodPin = manager.getCurrentPin();
    const auto from = getTestLogFile().getSize();

    // A message posted before the call must not run inside it: that would run a timer tick
    // or a device event in the middle of whatever made the call.
    bool delivered = false;
    juce::MessageManager::callAsync ([&] { delivered = true; });
    EXPECT_EQ (manager.generateToken (goodPin), "");
    EXPECT_FALSE (delivered);
    EXPECT_EQ (service().requests ("generate_token").size(), 0u);   // nothing was sent
    const auto log = getTestLogFile().loadFileAsString().toStdString().substr ((size_t) from);
    EXPECT_NE (log.find ("generateToken: called on the message thread"), std::string::npos) << log;
    // The posted message writes to the local `delivered`, so that variable has to live until the
    // message has run.
    EXPECT_TRUE (waitUntil ([&] { return delivered; }, 5000, 5, true));   // the loop delivers it afterwards
}

TEST_F (MemberWebManagerTest, BlockingTokenCallLeavesTheRoutineFormsRequestAlone)
{
    drive ([&] { return manager.generatePinProtoThread(); });
    const auto goodPin = manager.getCurrentPin();
    // A count of 1 limits the fault to the next request. The routine sends first and gets the slow
    // answer, so the blocking call can be answered while the routine's request is still open.
    service().setFault ("generate_token", json (R"({"delay": 1, "count": 1})"));

    // The routine form waits for its (slow) answer while another thread asks for a token:
    // each call keeps its own request, and both get their token.
    juce::String routineToken;
    bool routineOk = false;
    ASSERT_NE (manager.generateTokenProtoThread (goodPin, routineToken, routineOk), 0);
    const auto blockingToken = offMessageThread ([&] { return manager.generateToken (goodPin); });
    drive ([&] { return manager.generateTokenProtoThread (goodPin, routineToken, routineOk); });
    EXPECT_TRUE (routineOk);
    EXPECT_EQ (routineToken.length(), 32);
    EXPECT_EQ (blockingToken.length(), 32);
    EXPECT_EQ (service().requests ("generate_token").size(), 2u);
}

TEST_F (MemberWebManagerTest, ReplaceWithoutANewPinEndsTheCheckWithoutAPin)
{
    // An empty pin element and a missing one are treated alike: with no successor to follow, the
    // check stops after one query. It neither keeps the old PIN nor generates a new one, unlike
    // the unknown status above.
    for (const char* children : { "<pinStatus>replace</pinStatus><pin></pin>", "<pinStatus>replace</pinStatus>" })
    {
        SCOPED_TRACE (children);
        service().reset();
        service().setFault ("get_pin_status", rawAnswer (200, xmlAnswer (children), "application/xml"));
        std::unique_ptr<juce::XmlElement> answer;
        ok = true;
        drive ([&] { return manager.getVerifiedPinProtoThread ("135791", pin, answer, ok); });
        EXPECT_FALSE (ok);
        EXPECT_EQ (answer, nullptr);
        EXPECT_FALSE (manager.hasPin());
        EXPECT_EQ (manager.getPinAttempts(), 1);
        EXPECT_EQ (service().requests ("get_pin_status").size(), 1u);
        EXPECT_EQ (service().requests ("generate_pin").size(), 0u);
    }
}

TEST_F (MemberWebManagerTest, AStatusQueryWithoutUsableAnswerEndsTheCheckAtOnce)
{
    for (const char* fault : { R"({"status": 403, "body": "failure"})", R"({"body": "malformed"})", R"({"drop": true})" })
    {
        SCOPED_TRACE (fault);
        service().reset();
        service().setFault ("get_pin_status", json (fault));
        std::unique_ptr<juce::XmlElement> answer;
        ok = true;
        drive ([&] { return manager.getVerifiedPinProtoThread ("135791", pin, answer, ok); });
        EXPECT_FALSE (ok);
        EXPECT_TRUE (manager.hasPinCheckFailed());
        EXPECT_TRUE (manager.hasPin());   // the PIN stays; its check failed
        EXPECT_EQ (manager.getPinAttempts(), 1);   // one query (the transport may retry a dropped one)
        EXPECT_EQ (service().requests ("generate_pin").size(), 0u);
    }
}

TEST_F (MemberWebManagerTest, BrowserOpensTheLoginAddressWithThePath)
{
    juce::String opened;
    // The launcher takes the address instead of a real browser. It refers to the local `opened`,
    // so it must be taken out before the test returns.
    setBrowserLauncher ([&] (const juce::String& url) {
        opened = url;
        return true;
    });
    EXPECT_TRUE (manager.launchBrowser ("pin/confirm"));
    EXPECT_EQ (opened, HttpServers ("sd").getLoginUrl() + "/pin/confirm");
    EXPECT_TRUE (manager.launchBrowser (""));
    EXPECT_EQ (opened, HttpServers ("sd").getLoginUrl() + "/");
    setBrowserLauncher ({});
}

TEST_F (MemberWebManagerTest, APageNoBrowserOpensIsToldToTheUserOnceWithItsAddress)
{
    // The user must learn of it (a PIN page waited on would otherwise wait for nothing), and
    // gets the address to open by hand.
    StateRecordingUserInterface ui;
    // The interface is a local object held by pointer, so it has to be unset, like the launcher,
    // before `ui` and `tried` go out of scope.
    setUserInterface (&ui);
    juce::StringArray tried;
    setBrowserLauncher ([&] (const juce::String& url) {
        tried.add (url);
        return false;
    });
    EXPECT_FALSE (manager.launchBrowser ("pin/confirm"));
    setBrowserLauncher ({});
    setUserInterface (nullptr);
    // One entry means one attempt: a failed launch is not repeated, and the user is told the very
    // address that was tried.
    EXPECT_EQ (tried, juce::StringArray (HttpServers ("sd").getLoginUrl() + "/pin/confirm"));
    EXPECT_EQ (ui.pagesNotOpened, tried);
}
} // namespace Linkora::Test
