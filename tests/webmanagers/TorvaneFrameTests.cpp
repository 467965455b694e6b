// The request frame shared by every wristband routine: the failure handler, and each
// routine against a service that is missing, refuses the token, fails with an error code,
// answers nonsense or nothing, or loses its device while the request is in flight.

#include "TorvaneTestSupport.h"

#include <map>

namespace Linkora::Test
{
namespace
{
using Id = TorvaneServiceId;

/** How a routine is expected to end. */
struct Expected
{
    enum Kind
    {
        success,        // success flag true
        recordFailure,  // success flag true, the record says "failure" with the error
        refused,        // success flag false, nothing thrown, the record says "failure" with the error
        web             // WebException {status, id, code} (the record may still carry the error)
    } kind;
    // The fields from here on are compared only where they apply: status and code for the web
    // kind, the error text when it is set and the routine keeps a record. Left out, as in {
    // Expected::web, 401 }, the code is 0 and the record is not examined.
    int status = 0;
    int code = 0;
    const char* error = nullptr;
};

/** Runs every routine against the fault and checks it ends as `expectations` say. */
void expectEveryRoutine (MemberService& service, const Json::Value& fault, const std::map<Id, Expected>& expectations)
{
    // The fault is set once, for all services, and is not lifted here; it holds until the caller
    // sets another or the service is reset.
    service.setFault ("*", fault);
    for (const auto& routine : allRoutines())
    {
        SCOPED_TRACE (routine.service);
        const auto found = expectations.find (routine.id);
        // A routine missing from the table fails the check and ends it, so a routine added to
        // allRoutines() needs an entry in each table written out by hand below.
        ASSERT_NE (found, expectations.end());
        const auto& expected = found->second;

        // Each routine gets its own manager and records, so variables or states left by one cannot
        // change how the next one ends.
        TorvaneWebManager manager;
        manager.setRequestVariable ("din", "0123456789ABCDEF");
        Records records;
        // The flag starts at the opposite of its expected end value, so that a routine
        // which never sets it cannot pass.
        const bool expectedFlag = expected.kind == Expected::success || expected.kind == Expected::recordFailure;
        bool success = ! expectedFlag;
        const auto thrown = catchThrown ([&] { drive ([&] { return routine.call (manager, records, success); }); });
        // State 0 means idle. It must be reached after an exception as well, or the next call
        // would carry on with the failed request.
        EXPECT_EQ (manager.getRoutineState (routine.id), 0);
        EXPECT_EQ (success, expectedFlag);

        if (expected.kind == Expected::web)
        {
            EXPECT_EQ (thrown.kind, Thrown::web);
            EXPECT_EQ (thrown.httpStatus, expected.status);
            EXPECT_EQ (thrown.serviceId, (int) routine.id);
            EXPECT_EQ (thrown.serviceErrorCode, expected.code);
        }
        else
            EXPECT_EQ (thrown.kind, Thrown::nothing);
        // Routines that keep no outcome record have an empty `outcome`; for them an error text
        // given in a table is not compared.
        if (expected.error != nullptr && routine.outcome)
        {
            const auto* outcome = routine.outcome (records);
            EXPECT_EQ (outcome->result, "failure");
            EXPECT_EQ (outcome->error, expected.error);
        }
    }
}
} // namespace

//==============================================================================
TEST (TorvaneFailureHandler, TurnsFailureAnswersIntoTheRightException)
{
    struct Case
    {
        const char* answer;
        Thrown::Kind kind;
        int serviceErrorCode, subCode;
    };
    // The code is read as hexadecimal text, with or without 0x: 1f gives 0x1f. Some failures
    // become the program's own exception instead: 0x00101501 with an unrelated message and the
    // missing-user message with an unrelated code both give subcode 8, the access token not found
    // gives 3. An unknown `error` text, a result other than failure, a number as errorCode and an
    // array throw nothing.
    const Case cases[] = {
        { R"({"result": "failure", "errorCode": "0x00101B03", "errorMessage": "below progress"})", Thrown::web, 0x00101B03, 0 },
        { R"({"result": "failure", "errorCode": "1f"})", Thrown::web, 0x1f, 0 },
        { R"({"result": "failure", "errorCode": "0x00101501", "errorMessage": "anything"})", Thrown::linkora, 0, 8 },
        { R"({"result": "failure", "errorCode": "0x1", "errorMessage": "vornnet user does not exist."})", Thrown::linkora, 0, 8 },
        { R"({"error": "Access Token not found for the Device Information supplied"})", Thrown::linkora, 0, 3 },
        { R"({"error": "100% gone"})", Thrown::nothing, 0, 0 },
        { R"({"result": "success", "errorCode": "0x5"})", Thrown::nothing, 0, 0 },   // no failure answer
        { R"({"result": "failure", "errorCode": 5})", Thrown::nothing, 0, 0 },       // errorCode not a text
        { R"([1, 2])", Thrown::nothing, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        HttpRequestHandle slot;
        // Status and service id are only passed on: 404 and 15 have to come back unchanged in the
        // web exception.
        const auto thrown = catchThrown ([&] { TorvaneWebManager::handleServiceError (json (c.answer), slot, 404, 15); });
        EXPECT_EQ (thrown.kind, c.kind);
        if (c.kind == Thrown::web)
        {
            EXPECT_EQ (thrown.httpStatus, 404);
            EXPECT_EQ (thrown.serviceId, 15);
            EXPECT_EQ (thrown.serviceErrorCode, c.serviceErrorCode);
        }
        if (c.kind == Thrown::linkora)
        {
            EXPECT_EQ (thrown.code, 12);
            EXPECT_EQ (thrown.subCode, c.subCode);
        }
    }
}

TEST (TorvaneFailureHandler, AccessTokenNotFoundNamesTheServiceInItsMessage)
{
    HttpRequestHandle slot;
    const auto thrown = catchThrown ([&] {
        TorvaneWebManager::handleServiceError (json (R"({"error": "Access Token not found for the Device Information supplied"})"), slot, 401, 7);
    });
    // The message carries the service id passed in and the answer's text in quotes, because code
    // 12 and subcode 3 do not tell which service it was.
    EXPECT_EQ (thrown.message, "TorvaneWebManager error service id=7, error='Access Token not found for the Device Information supplied'");
}

TEST (TorvaneRequestVariables, MissingOrNonTextVariablesReadEmpty)
{
    TorvaneWebManager manager;
    EXPECT_EQ (manager.getRequestVariable ("din"), "");
    manager.setRequestVariable ("din", "ABC");
    manager.setRequestVariable ("din", "DEF");
    EXPECT_EQ (manager.getRequestVariable ("din"), "DEF");
    EXPECT_EQ (TorvaneWebManager::textOf (json (R"({"n": 5})"), "n"), "");
    // jsoncpp does not allow a lookup by name in an array, so textOf has to check the type of the
    // value before it looks for the member.
    EXPECT_EQ (TorvaneWebManager::textOf (json ("[1]"), "n"), "");
}

//==============================================================================
class TorvaneFrameTest : public MemberServiceTest
{
};

TEST_F (TorvaneFrameTest, ServiceMissingFromTheCatalogueThrowsCodeOneAtOnce)
{
    for (const auto& routine : allRoutines())
    {
        SCOPED_TRACE (routine.service);
        TorvaneWebManager manager ("no-such-group");   // a group without service definitions
        manager.setRequestVariable ("din", "0123456789ABCDEF");
        Records records;
        bool success = true;
        // One direct call without drive(): the missing definition has to show on the first step,
        // before there is anything to wait for.
        const auto thrown = catchThrown ([&] { routine.call (manager, records, success); });
        EXPECT_EQ (thrown.kind, Thrown::web);
        EXPECT_EQ (thrown.httpStatus, 0);
        EXPECT_EQ (thrown.serviceId, (int) routine.id);
        EXPECT_EQ (thrown.serviceErrorCode, 1);
        EXPECT_EQ (manager.getRoutineState (routine.id), 0);
    }
    EXPECT_EQ (service().requests ("").size(), 0u);
}

TEST_F (TorvaneFrameTest, DeviceDetachedWhileInFlightEndsQuietlyWithoutSuccess)
{
    Json::Value slow (Json::objectValue);
    slow["delay"] = 2;
    service().setFault ("*", slow);
    for (const auto& routine : allRoutines())
    {
        if (routine.id == Id::oneTimeToken)
            continue;   // below, with the blocking call
        SCOPED_TRACE (routine.service);
        TorvaneWebManager manager;
        manager.setRequestVariable ("din", "0123456789ABCDEF");
        Records records;
        // Starts true, so the false checked below can only come from the routine clearing it.
        bool success = true;
        // The step answers 2 while the request is in flight. The delay keeps it there, so the
        // device can be taken away before the second call, which then ends with 0 and throws
        // nothing.
        ASSERT_EQ (routine.call (manager, records, success), 2);
        EXPECT_NE (manager.getRoutineState (routine.id), 0);
        attachedDevices = 0;
        const auto thrown = catchThrown ([&] { EXPECT_EQ (routine.call (manager, records, success), 0); });
        attachedDevices = 1;
        EXPECT_EQ (thrown.kind, Thrown::nothing);
        EXPECT_FALSE (success);
        EXPECT_EQ (manager.getRoutineState (routine.id), 0);
    }
}

TEST_F (TorvaneFrameTest, InvalidTokenIsReportedInTheRecordWhereTheRoutineHasTheUnauthorisedForm)
{
    Json::Value fault (Json::objectValue);
    fault["body"] = "invalid_token";
    const Expected recordFailure { Expected::recordFailure, 0, 0, "invalid_token" };
    // The same refused token ends in three ways. Nine routines report it in the record with the
    // success flag true, so a caller must read the record as well as the flag. Three clear the
    // flag without throwing, and seven throw with status 401; of these, getCpcProfile also leaves
    // the error in its record.
    expectEveryRoutine (service(), fault,
                        { { Id::imprint, { Expected::web, 401 } },
                          { Id::getAccessToken, { Expected::refused, 0, 0, "invalid_token" } },
                          { Id::refreshAccessToken, { Expected::refused, 0, 0, "invalid_token" } },
                          { Id::oneTimeToken, { Expected::web, 401 } },
                          { Id::createSession, { Expected::refused, 0, 0, "invalid_token" } },
                          { Id::getProfile, recordFailure },
                          { Id::getCpcProfile, { Expected::web, 401, 0, "invalid_token" } },
                          { Id::getDevicePreferences, recordFailure },
                          { Id::getSyncParams, recordFailure },
                          { Id::sync, recordFailure },
                          { Id::dailySummary, { Expected::web, 401 } },
                          { Id::resetLastSyncOffset, recordFailure },
                          { Id::listDailyGoals, recordFailure },
                          { Id::createDailyGoal, recordFailure },
                          { Id::updateDailyGoal, recordFailure },
                          { Id::getDeviceInfo, recordFailure },
                          { Id::setDeviceInfo, { Expected::web, 401 } },
                          { Id::getEvents, { Expected::web, 401 } },
                          { Id::ackEvent, { Expected::web, 401 } } });
}

TEST_F (TorvaneFrameTest, ErrorCodeOfAFailureAnswerBecomesTheServiceErrorCode)
{
    const auto fault = json (R"({"status": 400, "errorCode": "0x00101B03", "errorMessage": "goal is below today's progress"})");
    const Expected coded { Expected::web, 400, 0x00101B03 };
    // Five routines throw with the code left at 0: imprint, refreshAccessToken, setDeviceInfo,
    // getEvents and ackEvent. The two that do not throw differ in what they keep: createSession
    // puts the code's text in its record, getAccessToken only a general error.
    expectEveryRoutine (service(), fault,
                        { { Id::imprint, { Expected::web, 400 } },   // no failure handler
                          { Id::getAccessToken, { Expected::refused, 0, 0, "TorvaneWebManager::getAccessTokenProtoThread unknown error" } },
                          { Id::refreshAccessToken, { Expected::web, 400 } },   // unknown JSON response
                          { Id::oneTimeToken, coded },
                          { Id::createSession, { Expected::refused, 0, 0, "0x00101B03" } },
                          { Id::getProfile, coded },
                          { Id::getCpcProfile, coded },
                          { Id::getDevicePreferences, coded },
                          { Id::getSyncParams, coded },
                          { Id::sync, coded },
                          { Id::dailySummary, coded },
                          { Id::resetLastSyncOffset, coded },
                          { Id::listDailyGoals, coded },
                          { Id::createDailyGoal, coded },
                          { Id::updateDailyGoal, coded },
                          { Id::getDeviceInfo, coded },
                          { Id::setDeviceInfo, { Expected::web, 400 } },
                          { Id::getEvents, { Expected::web, 400 } },
                          { Id::ackEvent, { Expected::web, 400 } } });
}

TEST_F (TorvaneFrameTest, MalformedAnswerFailsWithCodeZero)
{
    Json::Value fault (Json::objectValue);
    fault["body"] = "malformed";
    // The transfer itself worked, so the status is 200; no error code could be read from the body,
    // so the code is 0.
    const Expected failed { Expected::web, 200, 0 };
    // Three routines do not throw. getAccessToken clears the flag and records that parsing failed,
    // while createSession and getEvents succeed, so their success flag says nothing about the
    // content of the answer.
    expectEveryRoutine (service(), fault,
                        { { Id::imprint, failed },
                          { Id::getAccessToken, { Expected::refused, 0, 0, "TorvaneWebManager::getAccessTokenProtoThread parse failed" } },
                          { Id::refreshAccessToken, failed },
                          { Id::oneTimeToken, failed },
                          { Id::createSession, { Expected::success } },   // the answer is not examined
                          { Id::getProfile, failed },
                          { Id::getCpcProfile, failed },
                          { Id::getDevicePreferences, failed },
                          { Id::getSyncParams, failed },
                          { Id::sync, failed },
                          { Id::dailySummary, failed },
                          { Id::resetLastSyncOffset, failed },
                          { Id::listDailyGoals, failed },
                          { Id::createDailyGoal, failed },
                          { Id::updateDailyGoal, failed },
                          { Id::getDeviceInfo, failed },
                          { Id::setDeviceInfo, failed },
                          { Id::getEvents, { Expected::success } },       // handed on unparsed
                          { Id::ackEvent, failed } });
}

TEST_F (TorvaneFrameTest, MissingAnswerOrFailedTransferFailsWithStatusZero)
{
    // A transfer that fails after its status came (an answer cut short, past its limit or
    // declaring a length past it) is told as one that never got an answer: a failed connection.
    std::map<Id, Expected> expectations;
    // Every routine first gets the common end, status 0 and code 0, so a new routine is covered
    // without an entry of its own. The two that report in their record are then overwritten.
    for (const auto& routine : allRoutines())
        expectations[routine.id] = { Expected::web, 0, 0 };
    expectations[Id::getAccessToken] = { Expected::refused, 0, 0, "TorvaneWebManager::getAccessTokenProtoThread parse failed" };
    // createSession puts the HTTP status into its error text, and that is 0 even where a status
    // had come before the transfer broke off.
    expectations[Id::createSession] = { Expected::refused, 0, 0, "HTTP 0" };
    // The four faults share one table, so a dropped connection and an answer cut short must end
    // alike in each routine.
    for (const char* fault : { R"({"drop": true})", R"({"body": "cut"})", R"({"body": "endless"})", R"({"body": "huge"})" })
    {
        SCOPED_TRACE (fault);
        expectEveryRoutine (service(), json (fault), expectations);
    }
}

TEST_F (TorvaneFrameTest, AnExceptionLeavesTheRoutineIdleSoTheNextCallStartsAfresh)
{
    TorvaneWebManager manager;
    setUpBand (service(), manager);
    // The count of 1 uses the fault up with the first request, so the second call gets the
    // service's real answer without a reset in between.
    Json::Value fault = json (R"({"status": 500, "errorCode": "0x2", "count": 1})");
    service().setFault ("get-profile", fault);
    WebProfile profile;
    bool ok = false;
    EXPECT_EQ (catchThrown ([&] { drive ([&] { return manager.getProfileProtoThread (profile, ok); }); }).kind, Thrown::web);
    EXPECT_EQ (manager.getRoutineState (Id::getProfile), 0);
    // Sent by the same manager: had the exception left the state above 0, this call would go on
    // with the old request instead of sending a new one.
    drive ([&] { return manager.getProfileProtoThread (profile, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (profile.email, "ada@example.org");
}
} // namespace Linkora::Test
