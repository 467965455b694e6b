// The wristband's sync, daily summary, last-sync offset, goal, device-information and
// event calls against the local member web service.

#include "TorvaneTestSupport.h"

namespace Linkora::Test
{
namespace
{
// 24 * 60 * 60 * 1000 milliseconds. It is signed, so the checks on unsigned start times cast it
// first.
constexpr juce::int64 day = 86400000;
// Exactly 19730 days after the epoch (19730 * 86400000), so it is itself a start of day in UTC and
// monday + day is the next one.
constexpr juce::int64 monday = 1704672000000;   // 2024-01-08 00:00 UTC
} // namespace

// Starts its tests with a band that is imprinted, set up for a member and holding tokens. The din
// and the tokens live as request variables inside `manager`, so a test must make its calls through
// this manager; a fresh one would know no band.
class TorvaneSyncTest : public MemberServiceTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because setUpBand already sends requests to the service.
        MemberServiceTest::SetUp();
        band = setUpBand (service(), manager);
    }

    /** The member as the service keeps it. */
    Json::Value member() { return service().control ("GET", "/_control/state")["members"][0]; }

    /** Changes the member's totals on the service. */
    void setMemberTotals (const char* totals)
    {
        // The id is looked up in the service's state at the time of the call, so no test has to
        // know which id the setup handed out.
        service().control ("POST", "/_control/members/" + juce::String (member()["id"].asInt()), json (totals));
    }

    /** A start of day in UTC, at most a day before now. */
    static void expectStartOfToday (juce::uint64 startTime)
    {
        // The clock is read after the answer has arrived, so a correct start time cannot lie ahead
        // of it. With now five hours into a day, the remainder must be 0 and the distance
        // 18000000, below 86400000. A start time ahead of the clock would also fail the last
        // check, since the unsigned difference wraps to a huge number.
        const auto now = (juce::uint64) juce::Time::currentTimeMillis();
        EXPECT_EQ (startTime % (juce::uint64) day, 0u) << startTime;
        EXPECT_LE (startTime, now);
        EXPECT_LT (now - startTime, (juce::uint64) day);
    }

    TorvaneWebManager manager;
    Band band;
    // Written by the routines through a reference and shared by the calls of a test, so it has to
    // be checked before the next call overwrites it.
    bool ok = false;
};

TEST_F (TorvaneSyncTest, SyncParamsReadTheBandsOffsetAndTimeStamp)
{
    Json::Value change (Json::objectValue);
    // Above 2147483647 but below 4294967296: the value survives only if the offset stays unsigned
    // for the whole way from the answer to the record.
    change["lastSyncOffset"] = 4000000000u;
    // The cast picks the 64-bit integer constructor of Json::Value, whatever type the literal has
    // on the platform.
    change["lastSyncTimeStamp"] = (Json::Int64) 1700000000123;
    service().control ("POST", "/_control/devices/" + band.din, change);

    SyncParams params;
    drive ([&] { return manager.getSyncParamsProtoThread (params, ok); });
    ASSERT_TRUE (ok);
    EXPECT_EQ (params.result, "success");
    EXPECT_EQ (params.lastSyncOffset, 4000000000u);
    EXPECT_EQ (params.lastSyncTimeStamp, 1700000000123);
    EXPECT_TRUE (params.upmid.isNotEmpty());
    EXPECT_TRUE (params.vornnetid.isNotEmpty());
}

// An offset that is no whole number within 32 unsigned bits reads as 0 and does not fail the call.
TEST_F (TorvaneSyncTest, SyncParamsOffsetIsReadAsTheNumberItIs)
{
    struct Case
    {
        const char* value;
        juce::uint32 expected;
    };
    // 12345.0 has no fraction and counts as whole, while 12.5 becomes 0 and not 12. A boolean
    // converts, a quoted number does not. 5000000000 is beyond 4294967295 and must give 0, not the
    // 705032704 that cutting it to 32 bits would leave.
    const Case cases[] = { { "12345", 12345 }, { "12345.0", 12345 }, { "12.5", 0 }, { "-1", 0 },
                           { "true", 1 },      { "\"7\"", 0 },       { "5000000000", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // The answer is put together as text so that the number arrives spelled as in the table;
        // 12345 and 12345.0 are different inputs here.
        service().setFault ("get-sync-params", rawAnswer (200, juce::String ("{\"lastSyncOffset\": ") + c.value + "}"));
        SyncParams params;
        // A start value that no case expects, so an offset read as 0 can be told from a field that
        // was not written.
        params.lastSyncOffset = 99;
        drive ([&] { return manager.getSyncParamsProtoThread (params, ok); });
        EXPECT_TRUE (ok);
        EXPECT_EQ (params.lastSyncOffset, c.expected);
    }
}

TEST_F (TorvaneSyncTest, UploadAnswersTheActivityAndTheMembersTotals)
{
    // Totals that differ from each other, so that no field can pass for another.
    setMemberTotals (R"({"stars": 4, "lifetimeKinex": 5000, "recentStarTime": 1700000000123})");
    SyncAnswer answer;
    drive ([&] {
        return manager.syncActivityProtoThread (R"({"steps": 1200, "calories": 80, "kinex": 40, "lastSyncOffset": 777})", answer, ok);
    });
    ASSERT_TRUE (ok);
    EXPECT_EQ (answer.result, "success");
    EXPECT_EQ (answer.error, "");
    EXPECT_TRUE (answer.activityId.startsWith ("act-"));
    EXPECT_TRUE (answer.hasMetrics);
    expectStartOfToday (answer.startTime);
    // The upload is the only activity of the day, so the day's totals equal the numbers sent.
    EXPECT_EQ (answer.totalSteps, 1200u);
    EXPECT_EQ (answer.totalCalories, 80u);
    EXPECT_EQ (answer.totalKinex, 40u);
    EXPECT_EQ (answer.totalStars, 4u);
    EXPECT_EQ (answer.recentStarTime, 1700000000123);
    // The lifetime total already includes this upload: the 5000 set above plus the 40 sent.
    // totalKinex, by contrast, is 40.
    EXPECT_EQ (answer.totalLifetimeKinex, 5040u);
    EXPECT_TRUE (answer.deviceGroupConfigId.startsWith ("dgc-"));

    SyncParams params;
    drive ([&] { return manager.getSyncParamsProtoThread (params, ok); });
    // The offset travelled inside the uploaded body. Reading it back here shows that a sync also
    // moves the offset the service keeps for the band.
    EXPECT_EQ (params.lastSyncOffset, 777u);
}

TEST_F (TorvaneSyncTest, UploadAnswerShapes)
{
    struct Case
    {
        const char* body;
        // Also true when the answer has no currentMetrics at all, as in the first case; it is
        // false when that member is there but is not an object.
        bool hasMetrics;
        juce::uint32 totalSteps;
        const char* activityId;
    };
    // The first case overwrites the 77 with 0, because missing metrics count as zeros. The second
    // reads the metrics although there is no activity to take an id from. In the third the metrics
    // are a text, so the total keeps its 77, and the null activity gives an empty id.
    const Case cases[] = {
        { R"({"activities": [{"activityId": "a1"}]})", true, 0, "a1" },                        // no metrics: all 0
        { R"({"activities": [], "currentMetrics": {"totalSteps": 5}})", true, 5, "" },
        { R"({"activities": [null], "currentMetrics": "none"})", false, 77, "" },              // not read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        service().setFault ("sync", rawAnswer (200, c.body));
        SyncAnswer answer;
        // Tells a total that was set to 0 from one that was left alone.
        answer.totalSteps = 77;
        drive ([&] { return manager.syncActivityProtoThread ("{}", answer, ok); });
        // None of these shapes fails the call, so a caller has to look at hasMetrics as well as
        // ok.
        EXPECT_TRUE (ok);
        EXPECT_EQ (answer.hasMetrics, c.hasMetrics);
        EXPECT_EQ (answer.totalSteps, c.totalSteps);
        EXPECT_EQ (answer.activityId, c.activityId);
    }
}

TEST_F (TorvaneSyncTest, DailySummaryKeepsItsDateVariable)
{
    // A base that differs from the upload: 1000 plus the 60 kinex sent next must come back as
    // 1060, while totalKinex stays at 60.
    setMemberTotals (R"({"lifetimeKinex": 1000})");
    SyncAnswer uploaded;
    drive ([&] { return manager.syncActivityProtoThread (R"({"steps": 300, "stars": 2, "calories": 45, "kinex": 60})", uploaded, ok); });
    DailySummary summary;
    // Day, month and year with two digits each. The figures checked below are those of the upload
    // just made; what the date has to show is that it reaches the request path.
    drive ([&] { return manager.getDailySummaryProtoThread ("080124", summary, ok); });
    ASSERT_TRUE (ok);
    expectStartOfToday (summary.startDate);
    EXPECT_EQ (summary.steps, 300u);
    EXPECT_EQ (summary.stars, 2u);
    EXPECT_EQ (summary.calories, 45u);
    EXPECT_EQ (summary.totalKinex, 60u);
    EXPECT_EQ (summary.lifetimeKinex, 1060u);
    // The service picks this time itself, so the expected value is read from its state. The check
    // against 0 keeps two unset fields from passing as equal.
    const auto recentStarTime = member()["metrics"]["recentStarTime"].asInt64();   // the upload's stars set it
    EXPECT_NE (recentStarTime, 0);
    EXPECT_EQ (summary.recentStarTime, recentStarTime);
    // Unlike the start-time and event-id variables, which are empty again after their calls, this
    // one stays set.
    EXPECT_EQ (manager.getRequestVariable ("DDMMYY"), "080124");
    EXPECT_TRUE (service().requests ("daily-summary")[0]["path"].asString().find ("/080124") != std::string::npos);

    // Valid JSON with a result but without any summary figures: the routine treats it as an error
    // and throws, with the HTTP status still 200.
    service().setFault ("daily-summary", rawAnswer (200, R"({"result": "success"})"));
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.getDailySummaryProtoThread ("080124", summary, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 200);
    EXPECT_EQ (thrown.serviceId, 31);
}

TEST_F (TorvaneSyncTest, ResetLastSyncOffsetReportsTheServicesResult)
{
    // A value other than 0, so the 0 read back below must come from the reset.
    service().control ("POST", "/_control/devices/" + band.din, json (R"({"lastSyncOffset": 500})"));
    WebCallOutcome outcome;
    drive ([&] { return manager.resetLastSyncOffsetProtoThread (outcome, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (outcome.result, "success");
    SyncParams params;
    drive ([&] { return manager.getSyncParamsProtoThread (params, ok); });
    EXPECT_EQ (params.lastSyncOffset, 0u);

    // An answer without a result counts as "failure" although ok stays true. The record still held
    // "success" from the first call, so this also shows that it is rewritten.
    service().setFault ("reset-last-sync-offset", rawAnswer (200, "{}"));
    drive ([&] { return manager.resetLastSyncOffsetProtoThread (outcome, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (outcome.result, "failure");
}

TEST_F (TorvaneSyncTest, GoalsAreCreatedListedByDayAndUpdated)
{
    WebCallOutcome outcome;
    // The fields are filled by position. The last two stay 0 and empty for a new goal and must not
    // turn up in the body checked below.
    DailyGoalChange today { "DAILY KINEX GOAL", monday, 2000.0, "1:00", "0:00", 0, {} };
    DailyGoalChange tomorrow { "DAILY KINEX GOAL", monday + day, 2500.0, "1:00", "0:00", 0, {} };
    drive ([&] { return manager.createDailyGoalProtoThread (today, outcome, ok); });
    ASSERT_TRUE (ok);
    drive ([&] { return manager.createDailyGoalProtoThread (tomorrow, outcome, ok); });
    const auto created = service().requests ("create-daily-goal");
    // Parsed objects are compared, so the order of the members is free, but an extra or missing
    // member fails the test.
    EXPECT_EQ (json (created[0]["body"].asCString()),
               json (R"({"challengeType": "DAILY KINEX GOAL", "dailyGoalDate": 1704672000000, "targetValue": 2000.0,
                        "tzOffset": "1:00", "dstOffset": "0:00"})"));

    DailyGoals goals;
    // Two whole days, from 1704672000000 to 1704844800000, so that both goals fall into the range.
    drive ([&] { return manager.listDailyGoalsProtoThread ({ monday, monday + 2 * day }, goals, ok); });
    ASSERT_TRUE (ok);
    EXPECT_FALSE (goals.unexpected);
    // These have to stop the test, since the update below needs the id that the listing supplies.
    ASSERT_TRUE (goals.today.present);
    ASSERT_TRUE (goals.tomorrow.present);
    EXPECT_DOUBLE_EQ (goals.today.targetValue, 2000.0);
    EXPECT_DOUBLE_EQ (goals.tomorrow.targetValue, 2500.0);
    EXPECT_EQ (goals.today.startTime, monday);
    EXPECT_EQ (manager.getRequestVariable ("start-time"), "");   // per-call variables do not persist

    // The update reuses the created goal's fields; the challengeId from the listing tells the
    // service which goal is meant.
    auto change = today;
    change.challengeId = goals.today.challengeId;
    change.targetValue = 3000.0;
    change.updateDate = monday + 1000;
    drive ([&] { return manager.updateDailyGoalProtoThread (change, outcome, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (outcome.result, "success");

    // A goal below today's progress is refused with the service's error code.
    Json::Value progress (Json::objectValue);
    // 2800 lies between the two targets: below the 3000 just accepted and above the 1000 tried
    // next, which is therefore refused.
    progress["progress"] = 2800.0;
    service().control ("POST", "/_control/goals/" + goals.today.challengeId, progress);
    change.targetValue = 1000.0;
    const auto thrown = catchThrown ([&] { drive ([&] { return manager.updateDailyGoalProtoThread (change, outcome, ok); }); });
    EXPECT_EQ (thrown.kind, Thrown::web);
    EXPECT_EQ (thrown.httpStatus, 400);
    EXPECT_EQ (thrown.serviceId, 14);
    EXPECT_EQ (thrown.serviceErrorCode, 0x00101B03);
}

TEST_F (TorvaneSyncTest, GoalListElementsAreSortedIntoTodayAndTomorrow)
{
    // The range starts at 1000: today holds instant 1001, tomorrow instant 1001 + one day.
    struct Case
    {
        const char* list;
        bool today, tomorrow, unexpected;
        // -1.0 stands for no target, when no element was sorted into today.
        double todayTarget;
    };
    // Both bounds are strict. An element from 1001 to 86401001 neither starts before today's
    // instant 1001 nor ends after tomorrow's instant 86401001, so it is unexpected. One
    // millisecond more at the end makes it tomorrow's. In the last case both elements span 1001,
    // and the target goes from 1.5 to 2.
    const Case cases[] = {
        { "[]", false, false, false, -1.0 },
        { R"([{"startTime": 1001, "endTime": 86401001, "targetValue": 5}])", false, false, true, -1.0 },   // on the edge
        { R"([{"startTime": 1001, "endTime": 86401002}])", false, true, false, -1.0 },
        { R"([{"startTime": 0, "endTime": 2000, "targetValue": 1.5}, {"startTime": 1, "endTime": 2000, "targetValue": 2}])",
          true, false, false, 2.0 },   // the later element of a day wins; an integral target reads as its number
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        service().setFault ("list-daily-goals", rawAnswer (200, juce::String ("{\"dailyGoalList\": ") + c.list + "}"));
        DailyGoals goals;
        drive ([&] { return manager.listDailyGoalsProtoThread ({ 1000, 1000 + 2 * day }, goals, ok); });
        EXPECT_TRUE (ok);
        EXPECT_EQ (goals.today.present, c.today);
        EXPECT_EQ (goals.tomorrow.present, c.tomorrow);
        EXPECT_EQ (goals.unexpected, c.unexpected);
        EXPECT_DOUBLE_EQ (goals.today.targetValue, c.todayTarget);
    }

    // A list that is an object and not an array is an error of the whole call, unlike an element
    // that fits neither day.
    service().setFault ("list-daily-goals", rawAnswer (200, R"({"dailyGoalList": {"a": 1}})"));
    DailyGoals goals;
    EXPECT_EQ (catchThrown ([&] { drive ([&] { return manager.listDailyGoalsProtoThread ({ 0, day }, goals, ok); }); }).serviceId, 12);
}

TEST_F (TorvaneSyncTest, DeviceNameRoundTripsAsUtf8)
{
    WebDeviceInfo info;
    drive ([&] { return manager.getDeviceInfoProtoThread (info, ok); });
    ASSERT_TRUE (ok);
    EXPECT_EQ (info.result, "success");
    EXPECT_EQ (info.din, band.din);
    // The serial number that setUpBand sent with the imprint.
    EXPECT_EQ (info.serialNumber, "TV-0001");
    EXPECT_EQ (info.deviceType, "TORVANE");
    EXPECT_FALSE (info.hasDeviceString);

    // The record still holds the din and serial number just read. The body must carry the device
    // type alone, as hasDeviceString is false.
    info.deviceType = "TORVANE";
    drive ([&] { return manager.setDeviceInfoProtoThread (info, ok); });
    EXPECT_EQ (json (service().requests ("set-device-info")[0]["body"].asCString()), json (R"({"deviceType": "TORVANE"})"));

    // Holds a two-byte and a three-byte UTF-8 sequence. fromUTF8 is needed because the plain
    // juce::String constructor expects ASCII.
    info.deviceString = juce::String::fromUTF8 ("Z\xc3\xbc" "rich \xe2\x9c\x93");
    info.hasDeviceString = true;
    drive ([&] { return manager.setDeviceInfoProtoThread (info, ok); });
    EXPECT_TRUE (ok);

    // A fresh record, so the name compared below can only have come from the service.
    WebDeviceInfo back;
    drive ([&] { return manager.getDeviceInfoProtoThread (back, ok); });
    EXPECT_TRUE (back.hasDeviceString);
    EXPECT_EQ (back.deviceString, info.deviceString);
}

TEST_F (TorvaneSyncTest, EventsAreHandedOnAndAcknowledged)
{
    Json::Value events;
    // Separate from ok: one reports on the call, the other on whether its body could be parsed.
    bool parsed = false;
    drive ([&] { return manager.getEventsProtoThread (events, parsed, ok); });
    ASSERT_TRUE (ok);
    ASSERT_TRUE (parsed);
    ASSERT_EQ (events["events"].size(), 1u);   // the setup's "setup_complete"
    EXPECT_EQ (events["events"][0]["eventType"].asString(), "setup_complete");
    // Copied out, because the second getEvents call below writes its answer into the same
    // `events`.
    const juce::String eventId = events["events"][0]["id"].asString();

    drive ([&] { return manager.ackEventProtoThread (eventId, ok); });
    EXPECT_TRUE (ok);
    EXPECT_EQ (manager.getRequestVariable ("event-id"), "");
    // The acknowledged event is no longer handed out, so the list is there but empty.
    drive ([&] { return manager.getEventsProtoThread (events, parsed, ok); });
    EXPECT_EQ (events["events"].size(), 0u);

    const auto thrown = catchThrown ([&] { drive ([&] { return manager.ackEventProtoThread ("ev-unknown", ok); }); });
    EXPECT_EQ (thrown.httpStatus, 404);
    EXPECT_EQ (thrown.serviceId, 17);
}
} // namespace Linkora::Test
