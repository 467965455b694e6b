// The wristband's imprint, token, one-time-token, setup-page, session and profile calls
// against the local member web service.

#include "OffMessageThread.h"
#include "TorvaneTestSupport.h"

#include "core/Options.h"
#include "web/WebManagerSupport.h"

#include <juce_events/juce_events.h>
#include <limits>

namespace Linkora::Test
{
using Id = TorvaneServiceId;

// Starts with a manager that knows no band, because several tests are about the steps before a
// setup; the others call setUpBand themselves.
class TorvaneTokenTest : public MemberServiceTest
{
protected:
    TorvaneWebManager manager;
    bool ok = false;

    /** The body that the last recorded request of the service carried, parsed. */
    Json::Value lastBody (const char* serviceName)
    {
        const auto recorded = service().requests (serviceName);
        // Without a recorded request the result is a null value, which equals no expected object.
        // The size check also keeps the unsigned index from wrapping below 0.
        return recorded.size() > 0 ? json (recorded[recorded.size() - 1]["body"].asCString()) : Json::Value();
    }
};

TEST_F (TorvaneTokenTest, ImprintSendsOnlyTheTextsGivenAndKeepsTheBandsIdentity)
{
    ImprintAnswer answer;
    // An empty request still sends its default device type; the texts left empty do not appear in
    // the body.
    drive ([&] { return manager.deviceImprintProtoThread ({}, answer, ok); });
    ASSERT_TRUE (ok);
    EXPECT_EQ (lastBody ("imprint"), json (R"({"deviceType": "TORVANE"})"));
    EXPECT_EQ (answer.din.length(), 16);
    // Later requests take the band's identity from these variables, so they must match the answer.
    EXPECT_EQ (manager.getRequestVariable ("din"), answer.din);
    EXPECT_EQ (manager.getRequestVariable ("udi"), answer.userDeviceId);

    ImprintRequest request;
    request.deviceType = "TORVANE2";
    request.serialNo = "SN-9";
    request.carrier = "none";
    drive ([&] { return manager.deviceImprintProtoThread (request, answer, ok); });
    EXPECT_EQ (lastBody ("imprint"), json (R"({"deviceType": "TORVANE2", "serialNo": "SN-9", "carrier": "none"})"));
}

TEST_F (TorvaneTokenTest, ImprintAnswerWithoutUserDeviceIdFailsAndSetsNoVariable)
{
    // Half an identity: there is a din but no user device id. The answer is rejected as a whole,
    // so the din variable must still be empty afterwards.
    service().setFault ("imprint", rawAnswer (200, R"({"din": "0011223344556677"})"));
    ImprintAnswer answer;
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.deviceImprintProtoThread ({}, answer, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 200);
    EXPECT_EQ (thrown.serviceId, 1);
    EXPECT_EQ (manager.getRequestVariable ("din"), "");
}

// Walks through the stages before a token: no din throws before anything is sent, an unknown din
// throws after the service's answer, and a known din without a setup is reported in the record.
TEST_F (TorvaneTokenTest, AccessTokenNeedsAKnownDinAndACompletedSetup)
{
    TokenAnswer answer;
    // Called directly and not through drive, since the exception must come out of the very first
    // call.
    auto thrown = catchThrown ([&] { manager.getAccessTokenProtoThread (answer, ok); });
    EXPECT_EQ (thrown.kind, Thrown::linkora);
    EXPECT_EQ (thrown.subCode, 1);
    EXPECT_EQ (service().requests ("get-access-token").size(), 0u);

    manager.setRequestVariable ("din", "FFFFFFFFFFFFFFFF");
    thrown = catchThrown ([&] { drive ([&] { return manager.getAccessTokenProtoThread (answer, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::linkora);
    EXPECT_EQ (thrown.subCode, 3);
    EXPECT_EQ (thrown.message, "Access Token not found for the Device Information supplied");
    // The exception must leave the routine at its start, so that the next call sends a new request
    // instead of resuming the failed one.
    EXPECT_EQ (manager.getRoutineState (Id::getAccessToken), 0);

    ImprintAnswer imprint;
    // Replaces the unknown din by one the service has issued.
    drive ([&] { return manager.deviceImprintProtoThread ({}, imprint, ok); });
    drive ([&] { return manager.getAccessTokenProtoThread (answer, ok); });
    // A pending setup is an expected state and no exception, so a caller can ask again until the
    // member has finished it.
    EXPECT_FALSE (ok);
    EXPECT_EQ (answer.httpStatus, 401);
    EXPECT_EQ (answer.result, "failure");
    EXPECT_EQ (answer.error, "authorization_pending");

    const auto band = setUpBand (service(), manager);
    EXPECT_TRUE (band.accessToken.isNotEmpty());
    EXPECT_EQ (manager.getRequestVariable ("access-token"), band.accessToken);
    EXPECT_EQ (manager.getRequestVariable ("refresh-token"), band.refreshToken);
    // The refresh token is kept under two names, one with a hyphen and one with an underscore, and
    // both must be updated together.
    EXPECT_EQ (manager.getRequestVariable ("refresh_token"), band.refreshToken);

    // Every member of the answer reaches the record.
    service().control ("POST", "/_control/settings", json (R"({"tokenLifetime": 1234})"));
    // Differs from the 3600 that the service otherwise answers, so the lifetime in the record is
    // shown to come from this answer.
    TokenAnswer again;
    drive ([&] { return manager.getAccessTokenProtoThread (again, ok); });
    ASSERT_TRUE (ok);
    EXPECT_EQ (again.httpStatus, 200);
    EXPECT_EQ (again.result, "success");
    EXPECT_EQ (again.error, "");
    EXPECT_EQ (again.expiresIn, "1234");
    EXPECT_EQ (again.accessToken, manager.getRequestVariable ("access-token"));
    EXPECT_EQ (again.refreshToken, manager.getRequestVariable ("refresh-token"));
    // Asking again yields a new token, and the manager's variable follows it.
    EXPECT_NE (again.accessToken, band.accessToken);
}

TEST_F (TorvaneTokenTest, AccessTokenAnswerWithoutRefreshTokenIsNoSuccess)
{
    manager.setRequestVariable ("din", "0011223344556677");
    // With an old value in place, the empty text below proves that the variable was cleared and
    // not merely left unset.
    manager.setRequestVariable ("refresh-token", "stale");
    service().setFault ("get-access-token", rawAnswer (200, R"({"access_token": "A-TOKEN", "expires_in": "3600"})"));
    TokenAnswer answer;
    // The routine runs to its end, hence 0, but half a pair does not count as success. The access
    // token that did arrive is stored all the same.
    EXPECT_EQ (drive ([&] { return manager.getAccessTokenProtoThread (answer, ok); }), 0);
    EXPECT_FALSE (ok);
    EXPECT_EQ (manager.getRequestVariable ("access-token"), "A-TOKEN");
    EXPECT_EQ (manager.getRequestVariable ("refresh-token"), "");
}

TEST_F (TorvaneTokenTest, ARefreshedTokenIsTheOneTheNextRequestCarries)
{
    const auto band = setUpBand (service(), manager);
    TokenAnswer answer;
    drive ([&] { return manager.refreshAccessTokenProtoThread (band.refreshToken, answer, ok); });
    ASSERT_TRUE (ok);
    EXPECT_EQ (answer.result, "success");
    EXPECT_EQ (answer.httpStatus, 200);
    EXPECT_EQ (answer.expiresIn, "3600");
    EXPECT_NE (answer.accessToken, band.accessToken);
    // The refresh token given as argument must be the one sent, together with its grant type.
    EXPECT_EQ (lastBody ("refresh-access-token"),
               json (("{\"grant_type\": \"refresh_token\", \"refresh_token\": \"" + band.refreshToken + "\"}").toRawUTF8()));
    EXPECT_EQ (manager.getRequestVariable ("access-token"), answer.accessToken);
    EXPECT_EQ (manager.getRequestVariable ("refresh_token"), answer.refreshToken);
    EXPECT_EQ (manager.getRequestVariable ("refresh-token"), answer.refreshToken);

    // The old pair is dead on the service: the profile call succeeds only with the new one.
    WebProfile profile;
    drive ([&] { return manager.getProfileProtoThread (profile, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (profile.result, "success");

    // A used refresh token is refused in the record, without an exception.
    TokenAnswer again;
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.refreshAccessTokenProtoThread (band.refreshToken, again, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::nothing);
    EXPECT_FALSE (ok);
    EXPECT_EQ (again.httpStatus, 401);
    EXPECT_EQ (again.error, "invalid_grant");
}

TEST_F (TorvaneTokenTest, ExpiredAccessTokenIsReportedSoTheCallerCanRefreshAndRetry)
{
    const auto band = setUpBand (service(), manager);
    // Expires the access token alone; the refresh token remains usable, which the second half of
    // the test relies on.
    service().control ("POST", "/_control/tokens/expire", json (R"({"kind": "access"})"));
    WebProfile profile;
    drive ([&] { return manager.getProfileProtoThread (profile, ok); });
    // ok is true although the service refused: it says that an answer was read. A caller finds the
    // expired token only in result and error.
    EXPECT_TRUE (ok);
    EXPECT_EQ (profile.result, "failure");
    EXPECT_EQ (profile.error, "invalid_token");

    TokenAnswer answer;
    drive ([&] { return manager.refreshAccessTokenProtoThread (band.refreshToken, answer, ok); });
    // The new token is not passed on by hand. The refresh stored it in the manager, and this call
    // picks it up there.
    drive ([&] { return manager.getProfileProtoThread (profile, ok); });
    EXPECT_EQ (profile.result, "success");
    EXPECT_EQ (profile.email, "ada@example.org");
}

TEST_F (TorvaneTokenTest, ProfileIsReadMemberByMember)
{
    // Every field gets a value of its own, so a member read into the wrong field shows up.
    setUpBand (service(), manager, R"({"email": "bo@example.org", "screenName": "bo", "firstName": "Bo", "lastName": "Lind",
                                       "gender": "M", "weight": 81.5, "height": 190.0, "dailyGoal": 2500.0,
                                       "initiationStart": 1690000000123, "initiationTimeZoneId": "America/Denver",
                                       "initiationStatus": 3})");
    // The pin is not among the setup's fields; it reaches the profile through this confirmation.
    service().control ("POST", "/_control/pins/confirm", json (R"({"pin": "246810", "email": "bo@example.org"})"));
    // Read after the confirmation, so that the updateDate compared below is the one the profile
    // call will see.
    const auto member = service().control ("GET", "/_control/state")["members"][0];
    WebProfile profile;
    drive ([&] { return manager.getProfileProtoThread (profile, ok); });
    ASSERT_TRUE (ok);
    EXPECT_EQ (profile.result, "success");
    EXPECT_EQ (profile.error, "");
    EXPECT_EQ (profile.email, "bo@example.org");
    EXPECT_NE (member["updateDate"].asInt64(), 0);
    EXPECT_EQ (profile.updateDate, member["updateDate"].asInt64());
    EXPECT_EQ (profile.initiationStart, 1690000000123);
    EXPECT_EQ (profile.initiationTimeZoneId, "America/Denver");
    EXPECT_EQ (profile.initiationStatus, 3);
    EXPECT_EQ (profile.pin, "246810");
    EXPECT_EQ (profile.screenName, "bo");
    EXPECT_EQ (profile.firstName, "Bo");
    EXPECT_EQ (profile.lastName, "Lind");
    EXPECT_EQ (profile.gender, "M");
    EXPECT_DOUBLE_EQ (profile.weight, 81.5);
    EXPECT_DOUBLE_EQ (profile.height, 190.0);
    EXPECT_DOUBLE_EQ (profile.dailyGoal, 2500.0);
    // No birth date was given at setup, so the test can only ask for a value other than 0.
    EXPECT_NE (profile.dateOfBirth, 0);
    EXPECT_TRUE (profile.deviceList.isArray());
    EXPECT_EQ (profile.deviceList.size(), 1u);
}

TEST_F (TorvaneTokenTest, ProfileNumbersAreReadAsSentAndMissingTextsTakeTheirDefaults)
{
    setUpBand (service(), manager);
    // Whole JSON numbers must be accepted for the floating-point fields: 70 reads as 70.0. The
    // reverse does not hold: 1.5 in the whole-number field dateOfBirth reads as 0, not as 1.
    service().setFault ("get-profile", rawAnswer (200, R"({"weight": 70, "height": 180, "dailyGoal": 3000, "initiationStatus": 2,
                                                             "dateOfBirth": 1.5, "deviceList": "none"})"));
    WebProfile profile;
    // Filled beforehand to show that a deviceList of the wrong type does not clear the field.
    profile.deviceList = json ("[1]");
    drive ([&] { return manager.getProfileProtoThread (profile, ok); });
    ASSERT_TRUE (ok);
    EXPECT_DOUBLE_EQ (profile.weight, 70.0);
    EXPECT_DOUBLE_EQ (profile.height, 180.0);
    EXPECT_DOUBLE_EQ (profile.dailyGoal, 3000.0);
    EXPECT_EQ (profile.initiationStatus, 2);
    EXPECT_EQ (profile.dateOfBirth, 0);
    // Texts absent from the answer get these fixed defaults, so a caller cannot take a non-empty
    // pin as a sign that one exists.
    EXPECT_EQ (profile.pin, "no-pin-yet");
    EXPECT_EQ (profile.gender, "U");
    EXPECT_EQ (profile.deviceList, json ("[1]"));   // not an array: left as it was
}

TEST_F (TorvaneTokenTest, ProfileWholeNumbersBeyondTheirFieldsReadAsZero)
{
    setUpBand (service(), manager);
    // 18446744073709551615 is the largest unsigned 64-bit number and does not fit a signed field.
    // 9223372036854775807 is the largest signed one and must be kept, while one more reads as 0.
    // 4294967296 is 2 to the 32nd, too large for the status.
    service().setFault ("get-profile", rawAnswer (200, R"({"updateDate": 18446744073709551615, "initiationStart": 9223372036854775807,
                                                             "dateOfBirth": 9223372036854775808, "initiationStatus": 4294967296})"));
    WebProfile profile;
    // asInt64 of Json::Value throws when a number is out of range, so the test also makes sure
    // that no such exception gets out of the routine.
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.getProfileProtoThread (profile, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::nothing);
    ASSERT_TRUE (ok);
    EXPECT_EQ (profile.updateDate, 0);
    EXPECT_EQ (profile.initiationStart, std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (profile.dateOfBirth, 0);
    EXPECT_EQ (profile.initiationStatus, 0);
}

TEST_F (TorvaneTokenTest, EmptyProfileAnswerFails)
{
    setUpBand (service(), manager);
    // HTTP 200 with no body at all. Missing members are filled with defaults, but a missing
    // document makes the call throw.
    service().setFault ("get-profile", json (R"({"body": "empty"})"));
    WebProfile profile;
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.getProfileProtoThread (profile, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 200);
    EXPECT_EQ (thrown.serviceId, 6);
}

TEST_F (TorvaneTokenTest, CpcProfileReadsUnitsAndUnwrapsItsRefusal)
{
    setUpBand (service(), manager, R"({"email": "cy@example.org", "firstName": "Cy", "heightUnit": "CM", "weightUnit": "POUNDS"})");
    CpcProfile profile;
    drive ([&] { return manager.getCPCProfileProtoThread (profile, ok); });
    ASSERT_TRUE (ok);
    // Each unit is judged by itself: centimetres make the height metric, while pounds leave the
    // weight non-metric.
    EXPECT_TRUE (profile.heightMetric);
    EXPECT_FALSE (profile.weightMetric);
    EXPECT_EQ (profile.firstName, "Cy");

    service().control ("POST", "/_control/tokens/expire", json (R"({"kind": "access"})"));
    CpcProfile refused;
    // The same expired token that getProfile reports with ok set to true is an exception here. The
    // record is filled before the throw, so the reason can still be read from it.
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.getCPCProfileProtoThread (refused, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 401);
    EXPECT_EQ (thrown.serviceId, 22);
    EXPECT_EQ (refused.result, "failure");
    EXPECT_EQ (refused.error, "invalid_token");
    EXPECT_TRUE (refused.errorDescription.isNotEmpty());
}

// A flag is on for the number 1 or for true; other numbers and texts turn it off.
TEST_F (TorvaneTokenTest, DevicePreferencesCountOnlyOneAsTrue)
{
    const auto band = setUpBand (service(), manager);
    DevicePreferences preferences;
    drive ([&] { return manager.getDevicePreferencesProtoThread (preferences, ok); });
    ASSERT_TRUE (ok);
    EXPECT_EQ (preferences.result, "success");
    // The service's defaults: steps, calories and kinex shown, right-hand orientation.
    EXPECT_TRUE (preferences.showSteps);
    EXPECT_TRUE (preferences.showCalories);
    EXPECT_TRUE (preferences.showKinex);
    EXPECT_FALSE (preferences.isLeftOrientation);

    // Each flag follows its own member.
    service().control ("POST", "/_control/devices/" + band.din,
                       json (R"({"preferences": {"TORVANESTEPS": 0, "TORVANECALORIES": 1, "TORVANEKINEX": 0,
                                                  "TORVANEISLEFTORIENTATION": 1}})"));
    drive ([&] { return manager.getDevicePreferencesProtoThread (preferences, ok); });
    EXPECT_FALSE (preferences.showSteps);
    EXPECT_TRUE (preferences.showCalories);
    EXPECT_FALSE (preferences.showKinex);
    EXPECT_TRUE (preferences.isLeftOrientation);

    // The number 2 and the text "1" both read as false. The record still holds the previous round,
    // in which isLeftOrientation was true, so its false below shows that the 2 was really
    // evaluated.
    service().setFault ("get-device-prefs", rawAnswer (200, R"({"preference": {"TORVANESTEPS": true, "TORVANECALORIES": 1,
                                                                   "TORVANEKINEX": "1", "TORVANEISLEFTORIENTATION": 2}})"));
    drive ([&] { return manager.getDevicePreferencesProtoThread (preferences, ok); });
    EXPECT_TRUE (preferences.showSteps);
    EXPECT_TRUE (preferences.showCalories);
    EXPECT_FALSE (preferences.showKinex);
    EXPECT_FALSE (preferences.isLeftOrientation);
}

TEST_F (TorvaneTokenTest, OneTimeTokenBlocksOnlyUntilTheAnswerOrTheLimit)
{
    const auto band = setUpBand (service(), manager);
    // A second manager without any variables, so the din found in it afterwards must come from the
    // call's argument.
    TorvaneWebManager other;
    const auto blocking = [&other] (const juce::String& din) {
        // The blocking form refuses to run on the message thread, where the tests run, so it is
        // called from another one.
        return offMessageThread ([&] { return other.generateOneTimeTokenProtoThread (din); });
    };
    const auto token = blocking (band.din);
    EXPECT_EQ (token.length(), 32);
    EXPECT_EQ (other.getRequestVariable ("din"), band.din);

    // A silent service: the call gives up after the limit with the empty text.
    TorvaneWebManager::setBlockingLimitMs (300);
    service().setFault ("one-time-token", json (R"({"delay": 3})"));
    EXPECT_EQ (blocking (band.din), "");
    TorvaneWebManager::setBlockingLimitMs (TorvaneWebManager::defaultBlockingLimitMs);

    // The last device going ends the wait with the empty text too.
    attachedDevices = 0;
    EXPECT_EQ (blocking (band.din), "");
    attachedDevices = 1;

    // Drops the delay set above, so that the 404 is the service's own answer to an unknown din.
    service().reset();
    // The exception arises on the other thread and still has to reach the caller.
    const auto thrown = catchThrown ([&] { blocking ("UNKNOWN"); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 404);
    EXPECT_EQ (thrown.serviceId, 5);
}

TEST_F (TorvaneTokenTest, OneTimeTokenBlockingCallRunsNoMessagesAndIsRefusedOnTheMessageThread)
{
    const auto band = setUpBand (service(), manager);
    // The log may already hold older lines. Remembering its size limits the search below to what
    // this test appends.
    const auto from = getTestLogFile().getSize();

    // A message posted before the call must not run inside it: that would run a timer tick
    // or a device event in the middle of whatever made the call.
    bool delivered = false;
    juce::MessageManager::callAsync ([&] { delivered = true; });
    // Refused at once with the empty text: waiting here would block the very thread that has to
    // deliver messages.
    EXPECT_EQ (manager.generateOneTimeTokenProtoThread (band.din), "");
    EXPECT_FALSE (delivered);
    EXPECT_EQ (service().requests ("one-time-token").size(), 0u);   // nothing was sent
    const auto log = getTestLogFile().loadFileAsString().toStdString().substr ((size_t) from);
    EXPECT_NE (log.find ("one-time-token request: called on the message thread"), std::string::npos) << log;
    // Also keeps the test alive until the callback has run, since the callback writes to a local
    // variable by reference.
    EXPECT_TRUE (waitUntil ([&] { return delivered; }, 5000, 5, true));   // the loop delivers it afterwards

    // From another thread, while the routine form waits for its own (slow) answer: each
    // call keeps its own request, and both get a token.
    service().setFault ("one-time-token", json (R"({"delay": 1, "count": 1})"));
    juce::String routineToken;
    // A value other than 0 means the routine has sent its request and is still waiting. The test
    // stops otherwise, as the two calls would not overlap.
    ASSERT_NE (manager.generateOneTimeTokenProtoThread (band.din, routineToken, ok), 0);
    const auto blockingToken = offMessageThread ([&] { return manager.generateOneTimeTokenProtoThread (band.din); });
    // Resumes the waiting routine with the same output variables. Its answer must not have been
    // mixed up with the one the blocking call received in the meantime.
    drive ([&] { return manager.generateOneTimeTokenProtoThread (band.din, routineToken, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (routineToken.length(), 32);
    EXPECT_EQ (blockingToken.length(), 32);
}

TEST_F (TorvaneTokenTest, SetupPageAddress)
{
    juce::String opened;
    // Stands in for the browser and keeps the address. It refers to the local `opened`, so it has
    // to be removed before the test ends.
    setBrowserLauncher ([&] (const juce::String& url) {
        opened = url;
        return true;
    });
    const auto login = HttpServers ("tv").getLoginUrl();
    struct Case
    {
        const char* token;
        bool accountPage, setupV2;
        const char* expectedTail;
    };
    // The option switches only the path in front of the token. An empty token leaves the closing
    // slash in place, and the account page ignores the token altogether.
    const Case cases[] = {
        { "tok123", false, false, "/setup/tok123" },
        { "tok123", false, true, "/setup_v2/tok123" },
        { "", false, false, "/setup/" },
        { "tok123", true, false, "/linkora/" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedTail);
        // Set in every round, because the options are shared and would otherwise carry the
        // previous case's value over.
        Options::getInstance()->setBoolOption ("ostrel-use-setupv2", c.setupV2, OptionSource::CommandLine);
        manager.launchSetupPage (c.token, c.accountPage);
        EXPECT_EQ (opened, login + c.expectedTail);
    }
    // Puts the shared option back, so that tests running later see the plain setup path.
    Options::getInstance()->setBoolOption ("ostrel-use-setupv2", false, OptionSource::CommandLine);
    setBrowserLauncher ({});
}

TEST_F (TorvaneTokenTest, CreateSessionReportsBothOutcomes)
{
    setUpBand (service(), manager);
    WebCallOutcome outcome;
    drive ([&] { return manager.createSessionProtoThread ("{\"sessions\": []}", outcome, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (outcome.result, "success");
    // Compared as text and not as parsed JSON: the session must be sent exactly as the caller
    // wrote it.
    EXPECT_EQ (service().requests ("create-session")[0]["body"].asString(), "{\"sessions\": []}");

    drive ([&] { return manager.createSessionProtoThread ("", outcome, ok); });   // the service refuses an empty one
    // A refused session clears ok but throws nothing; the service's error code is left in the
    // record as text.
    EXPECT_FALSE (ok);
    EXPECT_EQ (outcome.result, "failure");
    EXPECT_EQ (outcome.error, "0x00102002");
}
} // namespace Linkora::Test
