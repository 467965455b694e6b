// The second-generation band's activity sync against the simulated band (three activities
// and two sessions past its last-sync token) and the local member web service.

#include "BandSyncTest.h"
#include "core/StateStore.h"
#include "models/Ostrel.h"
#include "models/AcceptedUploads.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
/** The tokens of the scenario's three activities, in order. */
constexpr unsigned firstToken = 1440, secondToken = 2880, thirdToken = 4320;
} // namespace

class OstrelActivitySyncTest : public BandSyncTest
{
protected:
    /** The band plugged in with the identity and tokens the service issued. */
    Ostrel* plugInBand (const char* scenario = "torvanese-healthy", const Json::Value& attributes = {})
    {
        return dynamic_cast<Ostrel*> (plugIn (scenario, withIdentity (band, attributes)));
    }

    /** The documents of that kind the service kept, in order. */
    Json::Value keptDocuments (const char* kind)
    {
        return service().control ("GET", "/_control/kept?kind=" + juce::String (kind) + "&din=" + band.din);
    }
    /** The tokens of the activities the service kept, in order. */
    std::vector<unsigned> keptActivities()
    {
        std::vector<unsigned> tokens;
        for (const auto& entry : keptDocuments ("activity"))
            tokens.push_back (entry["document"]["lso"].asUInt());
        return tokens;
    }

    /** Unplugs the band and plugs a band with that serial number in, fresh from its scenario
        (token 0), the state store read again from its file when the program restarted. */
    Ostrel* plugInAgain (Ostrel& model, bool programRestarted, const char* serial)
    {
        if (! unplugAndWaitUntilDetached (pluggedIn[pluggedIn.size() - 1], model)
            || ! waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true))
            return nullptr;
        if (programRestarted)
            StateStore::deleteInstance();
        Json::Value attributes;
        attributes["device.serialNumber"] = serial;
        return plugInBand ("torvanese-healthy", attributes);
    }

    static unsigned token (Ostrel& model) { return model.getAttributeAsUInteger ("device.last-sync-token", 0); }
    Json::Value member() { return service().control ("GET", "/_control/state")["members"][0]; }
};

TEST_F (OstrelActivitySyncTest, EveryActivityAndSessionGoesUpAndTheTokenFollowsTheAcceptedOnes)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_TRUE (outcome.uploaded);
    EXPECT_FALSE (outcome.failed);
    EXPECT_EQ (model->getActivitySync().getUploadedWorkouts(), 3);
    EXPECT_EQ (keptActivities(), (std::vector<unsigned> { firstToken, secondToken, thirdToken }));
    EXPECT_EQ (keptDocuments ("session").size(), 2u);
    EXPECT_EQ (token (*model), thirdToken);
    EXPECT_TRUE (contains (ui.states, MainWindowState::UploadingWorkoutsWithProgress));
    ASSERT_FALSE (ui.progress.empty());
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);

    // The service's metrics of the day reach the band's counters from the sync's answer.
    EXPECT_TRUE (model->getActivitySync().haveCurrentMetrics());
    EXPECT_EQ (model->getAttributeAsUInteger ("athlete.1.steps", 0), member()["metrics"]["steps"].asUInt());
    EXPECT_EQ (calls ("daily-summary"), 0) << "the sync's answer already carried the metrics";

    // The band offers nothing past its token: nothing is sent again, the count starts afresh,
    // and the store stays as it is.
    const auto again = runUpload (*model);
    EXPECT_FALSE (again.uploaded);
    EXPECT_FALSE (again.failed);
    EXPECT_EQ (model->getActivitySync().getUploadedWorkouts(), 0);
    EXPECT_EQ (calls ("sync"), 3);
    EXPECT_EQ (calls ("create-session"), 2);
    EXPECT_TRUE (logSinceStart().contains ("No new activity on device"));
    EXPECT_EQ (token (*model), thirdToken);

    bool erased = true;
    EXPECT_EQ (model->eraseWorkoutsProtoThread (erased), routineDone);
    EXPECT_FALSE (erased);
}

//==============================================================================
/** A document the service does not take: the token stops before it and nothing is lost. */
struct Refusal
{
    const char* name;
    const char* service;
    const char* fault;
    Thrown::Kind thrown;
    unsigned tokenAfter;
    std::vector<unsigned> activitiesKept;
    unsigned sessionsKept;
    int uploadsTried;
};

class OstrelRefusalTest : public OstrelActivitySyncTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P (OstrelRefusalTest, TheTokenNeverPassesADocumentTheServiceDidNotAccept)
{
    const auto& refusal = GetParam();
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    service().setFault (refusal.service, json (refusal.fault));

    const auto outcome = runUpload (*model);
    EXPECT_EQ (outcome.thrown.kind, refusal.thrown) << outcome.thrown.message;
    EXPECT_FALSE (outcome.uploaded);
    EXPECT_EQ (outcome.failed, refusal.thrown == Thrown::nothing);
    EXPECT_EQ (token (*model), refusal.tokenAfter);
    EXPECT_EQ (keptActivities(), refusal.activitiesKept);
    EXPECT_EQ (keptDocuments ("session").size(), refusal.sessionsKept);
    EXPECT_EQ (calls ("sync"), refusal.uploadsTried) << "nothing after the refused document was sent";

    // Once the service takes them again (each fault hits one call), the band offers exactly
    // what was not delivered.
    const auto retry = runUpload (*model);
    ASSERT_EQ (retry.thrown.kind, Thrown::nothing) << retry.thrown.message;
    EXPECT_TRUE (retry.uploaded);
    EXPECT_EQ (token (*model), thirdToken);
    EXPECT_EQ (keptActivities(), (std::vector<unsigned> { firstToken, secondToken, thirdToken }));
}

INSTANTIATE_TEST_SUITE_P (
    Refusals, OstrelRefusalTest,
    ::testing::Values (
        Refusal { "secondActivityRefused", "sync", R"({"body": "invalid_grant", "skip": 1, "count": 1})", Thrown::nothing, firstToken,
                  { firstToken }, 2, 2 },
        Refusal { "secondActivityFailsOnTheService", "sync", R"({"body": "failure", "skip": 1, "count": 1})", Thrown::web, firstToken,
                  { firstToken }, 2, 2 },
        Refusal { "firstSessionRefused", "create-session", R"({"body": "failure", "status": 400, "count": 1})", Thrown::nothing, 0, {},
                  0, 0 }),
    [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
/** A first sync, then the next one by a band that offers its documents again, having kept no
    record of them: its sessions when its first activity was refused, or also its activities
    when its token was never written (the pass ended after the service's answers). */
struct DocumentsOfferedAgain
{
    const char* name;
    bool activitiesAccepted;    // the first sync's activities went up, not only its sessions
    bool programRestarted;      // the next sync reads the record back from the state store's file
    const char* nextSerial;     // the band plugged in for the next sync
    bool sentAgain;             // the service's documents go up again (another band's)
};

class OstrelDocumentsOfferedAgainTest : public OstrelActivitySyncTest, public ::testing::WithParamInterface<DocumentsOfferedAgain>
{
};

TEST_P (OstrelDocumentsOfferedAgainTest, ADocumentTheServiceAcceptedFromThisBandIsNotSentAgainAndTheTokenPassesIt)
{
    const auto& c = GetParam();
    const std::vector<unsigned> allActivities { firstToken, secondToken, thirdToken };
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    if (! c.activitiesAccepted)
        service().setFault ("sync", json (R"({"body": "invalid_grant", "count": 1})"));
    const auto first = runUpload (*model);
    ASSERT_EQ (first.thrown.kind, Thrown::nothing) << first.thrown.message;
    ASSERT_EQ (first.failed, ! c.activitiesAccepted);
    ASSERT_EQ (keptDocuments ("session").size(), 2u);
    ASSERT_EQ (keptActivities(), c.activitiesAccepted ? allActivities : std::vector<unsigned> {});

    model = plugInAgain (*model, c.programRestarted, c.nextSerial);
    ASSERT_NE (model, nullptr);
    ASSERT_EQ (token (*model), 0u) << "the band offers everything again";
    const auto logMarkBeforeRetry = readLog().length();

    const auto retry = runUpload (*model);
    ASSERT_EQ (retry.thrown.kind, Thrown::nothing) << retry.thrown.message;
    EXPECT_TRUE (retry.uploaded);
    EXPECT_FALSE (retry.failed);
    const unsigned sessionsSent = c.sentAgain ? 2 : 0;
    const bool activitiesSent = c.sentAgain || ! c.activitiesAccepted;
    EXPECT_EQ ((unsigned) calls ("create-session"), 2 + sessionsSent);
    EXPECT_EQ (keptDocuments ("session").size(), 2 + sessionsSent);
    auto activitiesKept = c.activitiesAccepted ? allActivities : std::vector<unsigned> {};
    if (activitiesSent)
        activitiesKept.insert (activitiesKept.end(), allActivities.begin(), allActivities.end());
    EXPECT_EQ (keptActivities(), activitiesKept);
    EXPECT_EQ (model->getActivitySync().getUploadedWorkouts(), activitiesSent ? 3 : 0);
    EXPECT_EQ (token (*model), thirdToken);
    const auto retryLog = readLog().substring (logMarkBeforeRetry);
    for (const char* skipped : { "session 1 already accepted by the service: not sent again",
                                 "session 2 already accepted by the service: not sent again" })
        EXPECT_EQ (retryLog.contains (skipped), sessionsSent == 0) << skipped;
    for (const char* skipped : { "activity 1 already accepted by the service: not sent again",
                                 "activity 3 already accepted by the service: not sent again" })
        EXPECT_EQ (retryLog.contains (skipped), ! activitiesSent) << skipped;
}

INSTANTIATE_TEST_SUITE_P (
    NextSync, OstrelDocumentsOfferedAgainTest,
    ::testing::Values (DocumentsOfferedAgain { "sessionsSameBand", false, false, "TS2B00981234", false },
                       DocumentsOfferedAgain { "sessionsSameBandAfterARestart", false, true, "TS2B00981234", false },
                       DocumentsOfferedAgain { "sessionsAnotherBand", false, false, "TS2B00985555", true },
                       DocumentsOfferedAgain { "activitiesSameBand", true, false, "TS2B00981234", false },
                       DocumentsOfferedAgain { "activitiesSameBandAfterARestart", true, true, "TS2B00981234", false },
                       DocumentsOfferedAgain { "activitiesAnotherBand", true, false, "TS2B00985555", true }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST_F (OstrelActivitySyncTest, TheRecordOfAcceptedUploadsKeepsTheNewestAndEveryDocumentStillOffered)
{
    const auto text = [] (int n) { return "{\"type\": \"session\", \"startTime\": " + juce::String (n) + "}"; };
    const int recorded = AcceptedUploads::maxDigestsPerDevice + 5;
    {
        // The band still offers the oldest session: its digest must outlive the bound.
        AcceptedUploads sessions (AcceptedUploads::secondBandSessions, "TS2B00981234", { text (0) });
        for (int n = 0; n < recorded; ++n)
            sessions.recordAccepted (text (n));
    }
    StateStore::deleteInstance();  // read back from the file, as by the next program run

    AcceptedUploads sessions (AcceptedUploads::secondBandSessions, "TS2B00981234");
    EXPECT_TRUE (sessions.wasAccepted (text (0)));
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE (sessions.wasAccepted (text (n))) << n;
    for (int n = 6; n < recorded; ++n)
        ASSERT_TRUE (sessions.wasAccepted (text (n))) << n;
    EXPECT_FALSE (AcceptedUploads (AcceptedUploads::secondBandSessions, "TS2B0098123").wasAccepted (text (recorded - 1)))
        << "another band's record";
    EXPECT_FALSE (AcceptedUploads (AcceptedUploads::watchRuns, "TS2B00981234").wasAccepted (text (recorded - 1)))
        << "another kind of document from a device with the same serial number";
}

TEST_F (OstrelActivitySyncTest, ABandsSessionsRecordedInTheEarlierLayoutAreStillNotSentAgain)
{
    const auto sessionText = [] (int n) { return "{\"startTime\": " + juce::String (n) + "}"; };
    {
        auto* store = StateStore::getInstance();
        const juce::ScopedLock lock (store->getLock());
        auto* earlier = store->getRoot().createNewChildElement ("ostrel");
        earlier->setAttribute ("id", "TS2B00981234");
        earlier->createNewChildElement ("session")->setAttribute ("sha1", AcceptedUploads::digestOf (sessionText (1)));
        ASSERT_TRUE (store->save());
    }
    StateStore::deleteInstance();

    AcceptedUploads sessions (AcceptedUploads::secondBandSessions, "TS2B00981234");
    EXPECT_TRUE (sessions.wasAccepted (sessionText (1)));
    sessions.recordAccepted (sessionText (2));
    StateStore::deleteInstance();

    // Taken over into the one layout: both sessions in one record, the earlier element gone.
    const auto stored = juce::parseXML (StateStore::getInstance()->getFile());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getChildByName ("ostrel"), nullptr);
    const auto* record = stored->getChildByName ("accepted");
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->getStringAttribute ("kind"), "session");
    EXPECT_EQ (record->getNumChildElements(), 2);
    EXPECT_TRUE (AcceptedUploads (AcceptedUploads::secondBandSessions, "TS2B00981234").wasAccepted (sessionText (1)));
    EXPECT_TRUE (AcceptedUploads (AcceptedUploads::secondBandSessions, "TS2B00981234").wasAccepted (sessionText (2)));
}

TEST_F (OstrelActivitySyncTest, AnExpiredTokenIsRenewedOnceForTheActivityItHit)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    service().setFault ("sync", json (R"({"body": "invalid_token", "skip": 1, "count": 1})"));

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_TRUE (outcome.uploaded);
    EXPECT_EQ (calls ("refresh-access-token"), 1);
    EXPECT_EQ (calls ("sync"), 4);
    EXPECT_EQ (keptActivities(), (std::vector<unsigned> { firstToken, secondToken, thirdToken }));
    EXPECT_EQ (token (*model), thirdToken);
}

TEST_F (OstrelActivitySyncTest, EachTokenWrittenIsTheOneOfTheDocumentItBelongsTo)
{
    // The plug-in gives no document for the second activity, but its offset all the same.
    auto* model = dynamic_cast<Ostrel*> (
        plugIn ("torvanese-healthy", withIdentity (band),
                json (R"({"convertWorkouts": {"action": "activityDocuments", "removeAttributes": ["workout.2.json"]}})")));
    ASSERT_NE (model, nullptr);

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_TRUE (outcome.uploaded);
    EXPECT_EQ (keptActivities(), (std::vector<unsigned> { firstToken, thirdToken }));
    EXPECT_EQ (token (*model), thirdToken) << "the third document's own token, not the second's";
    EXPECT_FALSE (logSinceStart().contains ("setting last sync token 2880"));
}

TEST_F (OstrelActivitySyncTest, DataWithChecksumErrorsIsNeitherUploadedNorPassedByTheToken)
{
    auto* model = plugInBand ("torvanese-crc-errors");
    ASSERT_NE (model, nullptr);

    const auto outcome = runUpload (*model);
    EXPECT_EQ (outcome.thrown.kind, Thrown::linkora);
    EXPECT_EQ (outcome.thrown.code, 80);
    EXPECT_EQ (outcome.thrown.subCode, 5);
    EXPECT_EQ (outcome.thrown.message, "CRC error reading metrics data");
    EXPECT_FALSE (outcome.uploaded);
    EXPECT_EQ (calls ("sync"), 0);
    EXPECT_EQ (calls ("create-session"), 0);
    EXPECT_EQ (token (*model), 0u);
    EXPECT_EQ (model->getActivitySync().getUploadedWorkouts(), 0);
    ASSERT_FALSE (ui.progress.empty());
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0) << "the failure comes after the bar is full";
}

TEST_F (OstrelActivitySyncTest, WithoutNewActivityTheBandStillGetsTheDaysMetricsOnce)
{
    // Everything the band holds has been delivered.
    Json::Value attributes;
    attributes["device.last-sync-token"] = thirdToken;
    attributes["athlete.1.steps"] = 5;
    attributes["athlete.1.kinex"] = 900000;
    auto* model = plugInBand ("torvanese-healthy", attributes);
    ASSERT_NE (model, nullptr);
    service().control ("POST", "/_control/members/" + juce::String (member()["id"].asInt()), json (R"({"steps": 4321, "kinex": 77})"));

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_FALSE (outcome.uploaded);
    EXPECT_FALSE (outcome.failed);
    const auto summaries = service().requests ("daily-summary");
    ASSERT_EQ (summaries.size(), 1u);
    // The upload set the band's clock from the host first: the summary is of the host's day.
    const auto today = juce::Time::getCurrentTime().formatted ("%d%m%y");
    EXPECT_TRUE (juce::String (summaries[0]["path"].asString()).endsWith ("/summary/" + today)) << summaries[0]["path"].asString();
    EXPECT_EQ (model->getAttributeAsUInteger ("athlete.1.steps", 0), 4321u);
    EXPECT_EQ (model->getAttributeAsUInteger ("athlete.1.kinex", 0), 900000u) << "a counter is never lowered";

    runUpload (*model);
    EXPECT_EQ (calls ("daily-summary"), 1) << "metrics are fetched until one set reached the band";
}

//==============================================================================
/** The band's clock against the day of the metrics. */
struct MetricsDay
{
    const char* name;
    juce::int64 bandSecondsAfterDayStart;
    bool written;
};

class OstrelMetricsDayTest : public OstrelActivitySyncTest, public ::testing::WithParamInterface<MetricsDay>
{
};

TEST_P (OstrelMetricsDayTest, OnlyMetricsOfTheBandsOwnDayRaiseItsCounters)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    const juce::int64 dayStart = 1717459200;  // 4 June 2024, 00:00 UTC
    model->setAttributeFromUInteger ("device.clock.time", (unsigned) (dayStart + GetParam().bandSecondsAfterDayStart + 3600));
    model->setAttributeFromSInteger ("device.clock.gmtOffset", 3600);  // west of UTC: local is an hour behind
    model->setAttributeFromSInteger ("device.clock.dstOffset", 0);
    model->setAttributeFromUInteger ("athlete.1.steps", 100);

    OstrelActivitySync::Metrics metrics;
    metrics.dayStartMs = (juce::uint64) dayStart * 1000;
    metrics.steps = 5000;
    model->getActivitySync().setCurrentMetrics (metrics);
    EXPECT_EQ (model->getAttributeAsUInteger ("athlete.1.steps", 0), GetParam().written ? 5000u : 100u);
    EXPECT_TRUE (model->getActivitySync().haveCurrentMetrics()) << "also when nothing was written";
}

INSTANTIATE_TEST_SUITE_P (Days, OstrelMetricsDayTest,
                          ::testing::Values (MetricsDay { "sameDay", 9 * 3600, true }, MetricsDay { "lastSecondOfTheDay", 86399, true },
                                             MetricsDay { "nextDay", 86400, false }),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST (OstrelSummaryDate, IsDayMonthAndTwoDigitYear)
{
    std::tm day {};
    day.tm_mday = 5;
    day.tm_mon = 2;
    day.tm_year = 114;
    EXPECT_EQ (OstrelActivitySync::formatSummaryDate (day), "050314");
}
} // namespace Linkora::Test
