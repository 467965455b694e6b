// The shoe-sensor wrist unit on a simulated unit and the local member service: its workouts
// synced one by one, the unit erased only once the service took every one, the shoe-sensor
// records and the calibration list refreshed, the factory restore, firmware versions and
// what the error report learns.

#include "DalritTestSupport.h"
#include "core/DataFolder.h"
#include "core/StateStore.h"
#include "devices/AttributeKeys.h"
#include "models/CalibrateManager.h"

#include <map>

namespace Linkora::Test
{
TEST (DalritFirmwareVersion, ComparesOnlyVersionsOfOneKind)
{
    const std::string invalid = "compareFirmwareVersion: invalid version";
    const std::string mismatched = "compareFirmwareVersion: mismatched version types";
    const struct
    {
        const char* a;
        const char* b;
        int difference;
        std::string thrown;
    } cases[] = {
        { "B12", "B9", 3, {} },       // the numbers, not the texts
        { "12", "9", 3, {} },
        { "3.05", "3.99", 0, {} },    // only the leading integer counts
        { "F3.05", "F3.05", 0, {} },  // equal texts are equal, whatever their kind
        { "B1", "E1", 0, mismatched },
        { "1", "B1", 0, mismatched },
        { "F3", "F4", 0, invalid },   // only "B" versions compare by letter
        { "", "B1", 0, invalid },
        { "B1", "", 0, invalid },
    };
    for (const auto& c : cases)
    {
        int difference = 0;
        std::string thrown;
        try
        {
            difference = Dalrit::compareVersionTexts (c.a, c.b);
        }
        catch (const char* text)
        {
            thrown = text;
        }
        EXPECT_EQ (thrown, c.thrown) << c.a << " vs " << c.b;
        EXPECT_EQ (difference, c.difference) << c.a << " vs " << c.b;
    }
}

//==============================================================================
class DalritTest : public SimulatedDeviceTest
{
protected:
    static constexpr const char* pin = "424242";
    static constexpr unsigned int workoutsOnUnit = 6;

    void SetUp() override
    {
        SimulatedDeviceTest::SetUp();
        Json::Value confirm;
        confirm["pin"] = pin;
        service().control ("POST", "/_control/pins/confirm", confirm);
    }

    void TearDown() override
    {
        CalibrateManager::deleteInstance();   // the sync fills it
        SimulatedDeviceTest::TearDown();
    }

    /** The sync unit with the member's PIN and the changes given. */
    Dalrit* plugInUnit (Json::Value attributes = {}, const Json::Value& commands = {})
    {
        attributes[Keys::pin] = pin;
        plugIn ("dalrit-sync", attributes, commands);
        return getReadyDalrit();
    }

    struct SyncResult
    {
        bool uploaded = false, failed = false;
        Thrown thrown;
    };

    SyncResult sync (Dalrit& unit)
    {
        SyncResult result;
        result.thrown = catchThrown ([&] {
            drive ([&] { return unit.uploadWorkoutsProtoThread (result.uploaded, result.failed, {}, {}); }, waitMs);
        });
        return result;
    }

    static juce::StringArray documentsOf (Dalrit& unit)
    {
        juce::StringArray documents;
        for (unsigned int n = 1; n <= unit.getAttributeAsUInteger (Keys::workoutCount, 0); ++n)
            documents.add (unit.getWorkoutUpload().getWorkoutDocument (n));
        return documents;
    }

    static void expectWorkoutsKept (Dalrit& unit)
    {
        EXPECT_EQ (unit.getAttributeAsUInteger (Keys::workoutCount, 0), workoutsOnUnit);
        EXPECT_EQ (unit.getAttributeAsUInteger (Keys::workoutStorageUsed, 0), workoutsOnUnit);
        EXPECT_EQ (documentsOf (unit).size(), (int) workoutsOnUnit);
    }
};

TEST_F (DalritTest, EveryWorkoutReachesTheServiceThenTheUnitIsErased)
{
    auto* unit = plugInUnit();
    ASSERT_NE (unit, nullptr);
    const auto documents = documentsOf (*unit);
    ASSERT_EQ (documents.size(), (int) workoutsOnUnit);

    const auto result = sync (*unit);
    EXPECT_EQ (result.thrown.kind, Thrown::nothing) << result.thrown.message;
    EXPECT_TRUE (result.uploaded);
    EXPECT_FALSE (result.failed);

    const auto uploads = service().requests ("dalrit/sync");
    ASSERT_EQ (uploads.size(), workoutsOnUnit);
    for (Json::ArrayIndex i = 0; i < uploads.size(); ++i)
    {
        EXPECT_EQ (uploads[i]["status"].asInt(), 200);
        EXPECT_EQ (uploads[i]["body"].asString(), documents[(int) i].toStdString()) << "workout " << i + 1;
        EXPECT_EQ (uploads[i]["headers"]["pin"].asString(), pin);
    }
    EXPECT_EQ (service().requests ("sync_complete").size(), 1u);
    EXPECT_EQ (unit->getUploadedWorkoutCount(), (int) workoutsOnUnit);

    EXPECT_EQ (unit->getAttributeAsUInteger (Keys::workoutCount, 99), 0u);
    EXPECT_EQ (unit->getAttributeAsUInteger (Keys::workoutStorageUsed, 99), 0u);
    EXPECT_TRUE (unit->getWorkoutUpload().getWorkoutDocument (1).isEmpty());
    EXPECT_TRUE (contains (ui.states, MainWindowState::ConnectingToInternet));
    EXPECT_TRUE (contains (ui.states, MainWindowState::UploadingWorkouts));
    ASSERT_FALSE (ui.progress.empty());
    EXPECT_TRUE (std::is_sorted (ui.progress.begin(), ui.progress.end()));
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);
}

TEST_F (DalritTest, SyncRefreshesTheSensorRecordsAndTheCalibrationList)
{
    auto* unit = plugInUnit();
    ASSERT_NE (unit, nullptr);
    ASSERT_EQ (unit->getNumEmpeds(), 0);

    const auto result = sync (*unit);
    ASSERT_TRUE (result.uploaded);

    // Both linked sensors have their records, filled from the workouts read before the erase.
    ASSERT_EQ (unit->getNumEmpeds(), 2);
    const auto* first = unit->findEmpedByRadioId (107187);
    ASSERT_NE (first, nullptr);
    EXPECT_GT (first->getNumWalks(), 0);
    EXPECT_GT (first->getNumRuns(), 0);

    // The workouts are more than half a year old: the list holds the most recently used sensor.
    auto& manager = CalibrateManager::getInstance();
    ASSERT_EQ (manager.getNumSensors(), 1);
    ASSERT_NE (manager.getSensor (0), nullptr);
    EXPECT_EQ (manager.getSensor (0)->getRadioId(), 12648430u);
}

TEST_F (DalritTest, UnitWithNothingStoredGoesStraightToItsRecords)
{
    Json::Value attributes;
    attributes[Keys::workoutStorageUsed] = Json::Value (0u);
    auto* unit = plugInUnit (attributes);
    ASSERT_NE (unit, nullptr);

    const auto result = sync (*unit);
    EXPECT_FALSE (result.uploaded);
    EXPECT_FALSE (result.failed);
    EXPECT_EQ (service().requests ("get_pin_status").size(), 0u);
    EXPECT_EQ (service().requests ("dalrit/sync").size(), 0u);
    EXPECT_FALSE (contains (ui.states, MainWindowState::ConnectingToInternet));
    EXPECT_EQ (unit->getNumEmpeds(), 2);
    EXPECT_EQ (unit->getAttributeAsUInteger (Keys::workoutCount, 0), workoutsOnUnit);
}

TEST_F (DalritTest, WorkoutsReadFromAFileNeverEraseTheUnit)
{
    // The unit's own workouts are never read in this mode: what goes up is the file's.
    const auto file = juce::File (getAppDataDirectory()).getChildFile ("dalrit-raw-workouts.bin");
    ASSERT_TRUE (file.replaceWithText ("raw workout bytes"));
    const ScopedOption readFromFile ("read-workouts-file", file.getFileName());
    auto* unit = plugInUnit();
    ASSERT_NE (unit, nullptr);

    const auto result = sync (*unit);
    EXPECT_TRUE (result.uploaded);
    EXPECT_FALSE (result.failed);
    EXPECT_EQ (service().requests ("dalrit/sync").size(), workoutsOnUnit);
    EXPECT_EQ (unit->getAttributeAsString (Keys::workoutRaw), "raw workout bytes");
    expectWorkoutsKept (*unit);
}

TEST_F (DalritTest, DiagnosticsAndLogNeverCarryThePin)
{
    auto* unit = plugInUnit();
    ASSERT_NE (unit, nullptr);
    ASSERT_TRUE (sync (*unit).uploaded);

    Json::Value device, userData;
    unit->gatherDiagnostics (nullptr, device, userData);
    EXPECT_EQ (device["name"].asString(), "Dalrit");
    EXPECT_TRUE (device["hasPin"].asBool());
    const auto report = Json::FastWriter().write (device) + Json::FastWriter().write (userData);
    EXPECT_EQ (report.find (pin), std::string::npos) << report;
    // The unit's own lines (the web layer keeps its secrets by its own rules).
    for (const auto& line : juce::StringArray::fromLines (logSinceStart()))
    {
        if (line.contains ("[Dalrit ") || line.contains ("[CalibrateManager "))
        {
            EXPECT_FALSE (line.contains (pin)) << line;
        }
    }
}

TEST_F (DalritTest, FactoryRestoreEmptiesTheUnitAndItsRecords)
{
    auto* unit = plugInUnit();
    ASSERT_NE (unit, nullptr);
    unit->collectWorkouts();
    ASSERT_EQ (unit->getNumEmpeds(), 2);

    bool restored = false, followUp = false;
    drive ([&] { return unit->escapeHatchProtoThread (restored, followUp); }, waitMs);
    EXPECT_TRUE (restored);
    EXPECT_TRUE (followUp);
    EXPECT_TRUE (unit->isFactoryRestoreStarted());
    EXPECT_EQ (unit->getAttributeAsUInteger (Keys::workoutCount, 0), 0u);
    EXPECT_TRUE (unit->getAttributeAsString (Keys::pin).isEmpty());
    EXPECT_TRUE (std::is_sorted (ui.progress.begin(), ui.progress.end()));
}

TEST_F (DalritTest, FailedFactoryRestoreIsNotReportedAsDone)
{
    auto* unit = plugInUnit ({}, json (R"({"restoreDefaults": {"result": 9, "error.reason": "flash busy"}})"));
    ASSERT_NE (unit, nullptr);

    bool restored = true, followUp = true;
    drive ([&] { return unit->escapeHatchProtoThread (restored, followUp); }, waitMs);
    EXPECT_FALSE (restored);
    EXPECT_FALSE (followUp);
}

//==============================================================================
/** A sync that ended with some workouts accepted and the unit not erased, then a clean one. */
struct PartlyAcceptedSync
{
    const char* name;
    const char* attributes;   // JSON changes of the unit's attributes in the first sync
    const char* fault;        // the first sync's "dalrit/sync" fault, or null
    size_t firstUploads;      // "dalrit/sync" requests of the first sync
    bool programRestarted;    // the clean sync reads the record back from the state store's file
    size_t cleanUploads;      // those of the clean sync: the workouts the service did not accept
};

void PrintTo (const PartlyAcceptedSync& c, std::ostream* out)
{
    *out << c.name;
}

class DalritPartlyAcceptedTest : public DalritTest, public ::testing::WithParamInterface<PartlyAcceptedSync>
{
};

TEST_P (DalritPartlyAcceptedTest, TheCleanSyncSendsOnlyWhatTheServiceDidNotAccept)
{
    const auto& c = GetParam();
    auto* unit = plugInUnit (json (c.attributes));
    ASSERT_NE (unit, nullptr);
    if (c.fault != nullptr)
        service().setFault ("dalrit/sync", json (c.fault));
    const auto faulted = sync (*unit);
    ASSERT_EQ (faulted.thrown.kind, Thrown::nothing) << faulted.thrown.message;
    ASSERT_TRUE (faulted.failed);
    ASSERT_EQ (service().requests ("dalrit/sync").size(), c.firstUploads);
    expectWorkoutsKept (*unit);

    ASSERT_TRUE (unplugAndWaitUntilDetached (pluggedIn[pluggedIn.size() - 1], *unit));
    if (c.programRestarted)
        StateStore::deleteInstance();
    logMark = readLog().length();
    unit = plugInUnit();
    ASSERT_NE (unit, nullptr);
    const auto documents = documentsOf (*unit);

    const auto clean = sync (*unit);
    EXPECT_EQ (clean.thrown.kind, Thrown::nothing) << clean.thrown.message;
    EXPECT_FALSE (clean.failed);
    EXPECT_TRUE (clean.uploaded);
    EXPECT_EQ (service().requests ("dalrit/sync").size() - c.firstUploads, c.cleanUploads);
    // Every workout the service kept, each once.
    std::map<std::string, int> kept;
    for (const auto& document : service().control ("GET", "/_control/kept?kind=workout"))
        ++kept[document["document"].asString()];
    EXPECT_EQ (kept.size(), (size_t) workoutsOnUnit);
    for (const auto& text : documents)
        EXPECT_EQ (kept[text.toStdString()], 1) << text;
    EXPECT_EQ (unit->getAttributeAsUInteger (Keys::workoutCount, 99), 0u) << "erased once every workout was on the service";
    EXPECT_TRUE (logSinceStart().contains ("workout 1 already accepted by the service: not sent again"));
}

INSTANTIATE_TEST_SUITE_P (
    Dalrit, DalritPartlyAcceptedTest,
    ::testing::Values (
        // The third workout is refused and ends the sync: the first two are on the service.
        PartlyAcceptedSync { "RefusedThirdWorkout", "{}", R"({"status": 500, "skip": 2, "count": 1})", 3, false, 4 },
        PartlyAcceptedSync { "RefusedThirdWorkoutThenARestart", "{}", R"({"status": 500, "skip": 2, "count": 1})", 3, true, 4 },
        // A workout without its document: the other five go up, the unit keeps all six.
        PartlyAcceptedSync { "MissingDocument", R"({"workout.3.xml": ""})", nullptr, 5, false, 1 },
        PartlyAcceptedSync { "MissingDocumentThenARestart", R"({"workout.3.xml": ""})", nullptr, 5, true, 1 }),
    [] (const ::testing::TestParamInfo<PartlyAcceptedSync>& param) { return std::string (param.param.name); });

//==============================================================================
/** One way a sync can fail; the unit must keep every workout. */
struct SyncFailure
{
    const char* name;
    const char* attributes;   // JSON changes of the unit's attributes
    const char* commands;     // JSON changes of its command answers
    const char* faultService; // the service answering with `fault`, or null
    const char* fault;
    size_t uploadsSeen;       // "dalrit/sync" requests the service saw
};

void PrintTo (const SyncFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class DalritSyncFailureTest : public DalritTest, public ::testing::WithParamInterface<SyncFailure>
{
};

TEST_P (DalritSyncFailureTest, ReportsTheFailureAndErasesNothing)
{
    const auto& c = GetParam();
    auto* unit = plugInUnit (json (c.attributes), json (c.commands));
    ASSERT_NE (unit, nullptr);
    if (c.faultService != nullptr)
        service().setFault (c.faultService, json (c.fault));

    const auto result = sync (*unit);
    EXPECT_EQ (result.thrown.kind, Thrown::nothing) << result.thrown.message;
    EXPECT_TRUE (result.failed);
    EXPECT_FALSE (result.uploaded);
    EXPECT_EQ (service().requests ("dalrit/sync").size(), c.uploadsSeen);
    expectWorkoutsKept (*unit);
    EXPECT_EQ (unit->getNumEmpeds(), 2);   // the records are still collected
}

INSTANTIATE_TEST_SUITE_P (
    Dalrit, DalritSyncFailureTest,
    ::testing::Values (
        // The others still go up, but the unit keeps all six.
        SyncFailure { "MissingDocument", R"({"workout.3.xml": ""})", "{}", nullptr, nullptr, 5 },
        SyncFailure { "Refused", "{}", "{}", "dalrit/sync", R"({"status": 400, "count": 1})", 1 },
        SyncFailure { "ServerError", "{}", "{}", "dalrit/sync", R"({"status": 500, "count": 1})", 1 },
        SyncFailure { "NoAnswer", "{}", "{}", "dalrit/sync", R"({"drop": true, "count": 1})", 1 },
        SyncFailure { "EmptyAnswer", "{}", "{}", "dalrit/sync", R"({"body": "empty", "count": 1})", 1 },
        SyncFailure { "StatusNotSuccess", "{}", "{}", "dalrit/sync",
                      R"({"text": "<response><status>failure</status></response>", "count": 1})", 1 },
        SyncFailure { "SyncCompleteRefused", "{}", "{}", "sync_complete", R"({"status": 500})", 6 },
        SyncFailure { "ReadFails", "{}", R"({"readWorkouts": {"result": 9, "error.reason": "read failed"}})", nullptr,
                      nullptr, 0 },
        SyncFailure { "ConvertFails", "{}", R"({"convertWorkouts": {"result": 9, "error.reason": "convert failed"}})",
                      nullptr, nullptr, 0 }),
    [] (const ::testing::TestParamInfo<SyncFailure>& param) { return std::string (param.param.name); });
} // namespace Linkora::Test
