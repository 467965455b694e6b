// The GPS watch model against the simulated watch (plugins/kestrow, kestrow-runs.json) and the
// local member web service: the upload of its runs and the erase that may follow, the
// member's records, the ephemeris and motivational messages, the GPS receiver patch, the
// factory restore, and the end of every wait when the watch is unplugged.

#include "SimulatedDeviceTest.h"
#include "core/ResumableRoutine.h"
#include "core/StateStore.h"
#include "core/TimeHelpers.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceConfigQueries.h"
#include "models/Kestrow.h"
#include "models/KestrowEphemerisArchive.h"
#include "web/HttpRequestHandle.h"
#include "web/HttpThread.h"
#include "web/WebServices.h"

#include <functional>
#include <map>

namespace Linkora::Test
{
namespace
{
// Steps the resumable routines of the simulated watch and checks both ends afterwards: the
// requests and runs the service received, and the attributes left on the watch. The usual path is
// addMember or downloadConfiguration, then plugWatch, then upload or drive, and last the checks of
// service, log and user interface. The fixture holds the plugged watch in m_device, so the raw
// pointer a test uses stays valid until waitUntilGone or TearDown lets go of it. Tests with
// several cases mostly reset the service in each pass and unplug the watch at its end. The helpers
// at the top build zip archives, sound and altered, for the ephemeris checks.
constexpr const char* watchScenario = "kestrow-runs";
// This count and the store size below repeat what the scenario holds, so a change to its runs has
// to be made here as well.
constexpr int runsOnTheWatch = 4;
constexpr unsigned int watchStoreBytes = 54000;
constexpr juce::uint32 patchCrc = 2271560481u;
constexpr const char* memberPin = "KW-PIN-1";
/** Where the watch of the scenario asks for its ephemeris (the served document's address). */
constexpr const char* ephemerisPath = "/lbs/services/ephemeris/download/1/5d0e8a3c-71f2-4b69-a4d8-2c97e1b05f36/KW5F00440311";

// Puts the value together byte by byte, low byte first, so neither the host's byte order nor the
// alignment of the address matters: the bytes 34 12 give 0x1234.
juce::uint32 read16 (const juce::uint8* at)
{
    return (juce::uint32) at[0] | ((juce::uint32) at[1] << 8);
}

// The low half comes first: the bytes 78 56 34 12 give 0x1234 << 16 | 0x5678, which is 0x12345678.
juce::uint32 read32 (const juce::uint8* at)
{
    return read16 (at) | (read16 (at + 2) << 16);
}

// Overwrites four bytes in place, low byte first, and does not grow the block: `at` + 4 must lie
// within it. The value 0x11 becomes 11 00 00 00.
void writeLittleEndian32 (juce::MemoryBlock& bytes, size_t at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
}

/** Bytes that do not compress to nothing, beginning as an ephemeris image does. */
juce::MemoryBlock ephemerisImage (size_t size)
{
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    juce::MemoryBlock image (size);
    juce::Random random (4711);
    random.fillBitsRandomly (image.getData(), size);
    // The mark replaces the first four random bytes, so the size must be at least 4.
    image.copyFrom ("SGEE", 0, 4);
    return image;
}

/** A zip archive, as the toolkit's own writer makes it, whose one entry holds `image`. */
juce::MemoryBlock zipArchive (const juce::MemoryBlock& image, int compressionLevel = 9)
{
    // The builder takes ownership of the stream, and the stream keeps its own copy of the image,
    // so the caller's block need not outlive the call. The date is fixed to keep the archive the
    // same from run to run. Level 0 stores the entry without compressing it.
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (image, true), compressionLevel, "sgee.bin", juce::Time (2023, 10, 15, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** Where the directory of a one-entry archive without a comment starts. */
size_t directoryOffset (const juce::MemoryBlock& archive)
{
    // The end record of a zip archive without a comment is its last 22 bytes, and the directory's
    // offset stands 16 bytes into it. For an archive of 200 bytes that is read at 194. With a
    // comment the record would start earlier and this would read the wrong bytes.
    return read32 (static_cast<const juce::uint8*> (archive.getData()) + archive.getSize() - 22 + 16);
}

/** The archive with its directory's one record repeated: `count` entries that all name the
    same data, so that the archive stays small whatever it claims to hold. */
juce::MemoryBlock withDirectoryCopies (const juce::MemoryBlock& archive, int count)
{
    const auto* bytes = static_cast<const juce::uint8*> (archive.getData());
    // With one entry, everything between the directory's start and the end record is that entry's
    // record. A record of 54 bytes taken 17 times makes 918 bytes of directory.
    const size_t end = archive.getSize() - 22, directory = directoryOffset (archive);
    const size_t recordSize = end - directory, records = recordSize * (size_t) count;
    // Sized once: growing it record by record costs a copy of the whole each time where
    // the allocator cannot grow it in place.
    juce::MemoryBlock copied (directory + records + 22);
    // The entry's header and data stay where they were, so the offset inside each copied record
    // still leads to them.
    copied.copyFrom (bytes, 0, directory);
    for (size_t i = 0; i < (size_t) count; ++i)
        copied.copyFrom (bytes + directory, (int) (directory + i * recordSize), recordSize);
    juce::MemoryBlock endRecord (bytes + end, 22);
    // The two counts are neighbouring 16-bit fields, so one 32-bit write sets both: 17 becomes
    // 0x00110011. The largest count that fits is 65535.
    const auto entries = (juce::uint32) count | ((juce::uint32) count << 16);   // on this volume, and in all
    writeLittleEndian32 (endRecord, 8, entries);
    // The directory has grown, so its size field has to follow. Its offset field is left alone,
    // because the directory still starts at the same place.
    writeLittleEndian32 (endRecord, 12, (juce::uint32) records);
    copied.copyFrom (endRecord.getData(), (int) (directory + records), endRecord.getSize());
    return copied;
}
} // namespace

class KestrowTest : public SimulatedDeviceTest
{
protected:
    static void SetUpTestSuite()
    {
        SimulatedDeviceTest::SetUpTestSuite();
        // As the application does: the ephemeris address comes from the configuration document.
        setEphemerisUrlProvider ([] { return DeviceConfigQueries::getEphemerisUrl(); });
    }

    static void TearDownTestSuite()
    {
        // Takes the provider away again, so that a suite run later in the same process does not
        // get this one's address.
        setEphemerisUrlProvider ({});
        SimulatedDeviceTest::TearDownTestSuite();
    }

    void TearDown() override
    {
        // The base class cleans up while the watch is still held; the last reference of the
        // fixture goes afterwards.
        SimulatedDeviceTest::TearDown();
        m_device = nullptr;
    }

    /** A member with a confirmed PIN, a display name and the given records. */
    void addMember (const Json::Value& records = Json::Value())
    {
        // Without given records the field is left out, and the service answers with records of its
        // own.
        Json::Value body;
        body["pin"] = memberPin;
        body["member"]["email"] = "runner@example.org";
        body["member"]["screenName"] = "Runner";
        if (! records.isNull())
            body["member"]["records"] = records;
        service().control ("POST", "/_control/pins/confirm", body);
    }

    /** Plugs the watch in (holding it for the test, so that it outlives its removal). */
    Kestrow* plugWatch (Json::Value attributes = Json::Value (Json::objectValue), const Json::Value& commands = {})
    {
        // A test that brings its own PIN keeps it. The attributes are taken by value, so the
        // addition does not reach the caller.
        if (! attributes.isMember (Keys::pin))
            attributes[Keys::pin] = memberPin;
        plugIn (watchScenario, attributes, commands);
        // The reference is taken from the manager at once and replaces the one to an earlier
        // watch. The cast gives null when another kind of device is current, which is why callers
        // assert the result before they use it.
        m_device = DeviceManager::getInstance()->getCurrentDevice();
        return dynamic_cast<Kestrow*> (m_device.get());
    }

    void unplugWatch() { unplug (pluggedIn[pluggedIn.size() - 1]); }

    /** Waits until the watch is gone, then lets go of it; false when it stays. */
    bool waitUntilGone()
    {
        // The reference is dropped whether or not the watch went, so a Kestrow pointer taken from
        // plugWatch must not be used after this call.
        const bool gone = waitUntil ([] { return DeviceManager::getInstance()->getNumDevices() == 0; }, waitMs, 5, true);
        m_device = nullptr;
        return gone;
    }

    bool unplugAndWait()
    {
        unplugWatch();
        return waitUntilGone();
    }

    // The two flags are independent: when the runs are sent but the erase fails, both are true.
    struct Outcome
    {
        bool uploaded = false, failed = false;
        Thrown thrown;
    };

    Outcome upload (Kestrow& watch)
    {
        Outcome outcome;
        // The routine writes the flags through references, so what it had set before an exception
        // is still in the outcome.
        outcome.thrown = catchThrown ([&] {
            drive ([&] { return watch.uploadWorkoutsProtoThread (outcome.uploaded, outcome.failed, {}, {}); }, waitMs);
        });
        return outcome;
    }

    /** Has the service answer `path` with these bytes, whatever the request asks. */
    void serveFile (const char* path, const juce::MemoryBlock& bytes)
    {
        // Stores the file under the service's control address; a later request for the plain path
        // gets these bytes.
        auto request = HttpRequestHandle::make (service().httpBase + "/_control/files" + path, HttpMethod::PUT, false);
        request->setHeader ("Content-Type", "application/zip");
        request->appendPayload (bytes.getData(), bytes.getSize());
        request->send();
        // ASSERT returns from the function it stands in, which therefore has to be void. The
        // caller goes on after such a failure.
        ASSERT_TRUE (waitForDone (*request, waitMs));
        ASSERT_FALSE (request->hasFailed()) << request->getErrorText();
    }

    Json::Value watchRuns() { return service().control ("GET", "/_control/watch-runs"); }

    /** The runs the service was sent, each counted once (a dropped connection may be tried
        again by the transfer itself). */
    int distinctRunsSent()
    {
        // Compares the run documents themselves, so a run sent twice with the same text counts
        // once, while a list of requests would count it twice.
        juce::StringArray documents;
        for (const auto& request : service().requests ("kestrow/sync"))
            for (const auto& part : request["parts"])
                if (part["name"].asString() == "runXML")
                    documents.addIfNotAlreadyThere (part["text"].asString());
        return documents.size();
    }

    bool wasErased (Kestrow& watch)
    {
        // The default of 1 keeps a missing attribute from passing as an empty store, and the log
        // line shows that an erase took place.
        return watch.getAttributeAsUInteger (Keys::workoutStorageUsed, 1) == 0 && logSinceStart().contains ("workouts erased");
    }

    VornObjectPtr<Device> m_device;
};

//==============================================================================
TEST_F (KestrowTest, EveryRunIsUploadedWithItsTrackAndTheWatchErasedOnlyAfterAllWereConfirmed)
{
    // The PIN has to be confirmed before the upload starts, since the upload checks the member
    // first.
    addMember();
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);

    const auto outcome = upload (*watch);
    EXPECT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_FALSE (outcome.failed);
    EXPECT_TRUE (outcome.uploaded);

    // The service keeps each run: its document, its GPS track and its accelerometer data.
    const auto runs = watchRuns();
    // An assertion, because the first run is indexed below.
    ASSERT_EQ ((int) runs.size(), runsOnTheWatch);
    for (const auto& run : runs)
    {
        EXPECT_TRUE (juce::String (run["runXML"].asString()).contains ("<laps><lap>"));
        EXPECT_GT (run["gpsSize"].asInt(), 8);
        EXPECT_GT (run["accelSize"].asInt(), 8);
        EXPECT_EQ (run["muid"].asString(), "KW5F00440311");
        EXPECT_EQ (run["pin"].asString(), memberPin);
    }
    EXPECT_TRUE (juce::String (runs[0]["runXML"].asString()).contains ("<heartRate><average>152"));
    EXPECT_EQ (service().requests ("sync_complete").size(), 1u);

    // Erased after the last run was confirmed, then the member's records fetched.
    EXPECT_TRUE (wasErased (*watch));
    const auto log = logSinceStart();
    // The last confirmation has to stand before the first erase line, which settles the order for
    // all the runs at once. Without an erase line the right side is -1 and the check fails.
    EXPECT_LT (log.lastIndexOf ("activityID="), log.indexOf ("beginning erase of workouts from device"));
    EXPECT_EQ (watch->getAttributeAsUInteger (Keys::record1Mile, 0), 412u);
    EXPECT_EQ (watch->getUploadToken().isEmpty(), false);
    ASSERT_FALSE (ui.progress.empty());
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);

    // The erased watch has nothing more to send.
    const auto again = upload (*watch);
    // Nothing to send is neither a failure nor an upload, so both flags stay false.
    EXPECT_FALSE (again.failed);
    EXPECT_FALSE (again.uploaded);
    EXPECT_EQ ((int) watchRuns().size(), runsOnTheWatch);
}

TEST_F (KestrowTest, RunsUploadedFromAFileNeverEraseTheWatch)
{
    // In this mode the watch's own runs are never read: erasing it would lose them.
    // A run store as the watch itself gives it: its runs after the store's mark.
    Json::Value scenario;
    // Takes the runs from the scenario itself, so the file holds as many runs as the watch and the
    // same count can be expected.
    Json::Reader().parse (juce::File (LINKORA_SCENARIO_DIR).getChildFile (juce::String (watchScenario) + ".json").loadFileAsString().toStdString(),
                          scenario);
    const juce::String raw = "KRUN" + juce::String (Json::FastWriter().write (scenario["workouts"]));
    // The option below is given the bare file name, so the file has to lie in the application's
    // data directory.
    const auto file = juce::File (getAppDataDirectory()).getChildFile ("kestrow-raw-workouts.bin");
    ASSERT_TRUE (file.replaceWithText (raw));
    // Set before the watch is plugged in, so that it is in force when the upload looks for its
    // source.
    const ScopedOption readFromFile ("read-workouts-file", file.getFileName());
    addMember();
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);

    const auto outcome = upload (*watch);
    EXPECT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_FALSE (outcome.failed);
    EXPECT_TRUE (outcome.uploaded);
    EXPECT_EQ ((int) watchRuns().size(), runsOnTheWatch);
    // The runs went up from the file, yet the store on the watch is as full as before. The default
    // of 0 makes a missing attribute fail here.
    EXPECT_EQ (watch->getAttributeAsUInteger (Keys::workoutStorageUsed, 0), watchStoreBytes) << "the watch still holds its runs";
    EXPECT_FALSE (logSinceStart().contains ("beginning erase of workouts from device"));
    EXPECT_TRUE (logSinceStart().contains ("workouts came from a file: the device is not erased"));
}

TEST_F (KestrowTest, AServiceFaultLeavesEveryRunOnTheWatchAndFailsTheUpload)
{
    struct Case
    {
        const char* name;
        const char* fault;
        int uploadsTried;   // a refused run does not stop the others; a failed transfer does
    };
    // A status of 200 without an activity id counts as a refusal: the success text alone does not
    // confirm a run. The refusals go through all four runs, while the two failed transfers stop at
    // the first.
    const Case cases[] = {
        { "refused 400", R"({"status": 400})", runsOnTheWatch },
        { "refused 424", R"({"status": 424})", runsOnTheWatch },
        { "no activity id", R"({"status": 200, "text": "<response><status>success</status></response>", "contentType": "application/xml"})",
          runsOnTheWatch },
        { "server error 500", R"({"status": 500})", 1 },
        { "connection dropped", R"({"drop": true})", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reset comes before addMember and setFault, so that it does not undo them, and it
        // empties the request list counted below.
        service().reset();
        addMember();
        service().setFault ("kestrow/sync", json (c.fault));
        // Moves the start of the log under test, or the checks for missing lines would also read
        // the earlier cases.
        logMark = readLog().length();
        auto* watch = plugWatch();
        ASSERT_NE (watch, nullptr);

        const auto outcome = upload (*watch);
        EXPECT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
        EXPECT_TRUE (outcome.failed);
        EXPECT_EQ (distinctRunsSent(), c.uploadsTried);
        EXPECT_FALSE (wasErased (*watch));
        EXPECT_EQ (watch->getAttributeAsUInteger (Keys::workoutStorageUsed, 0), watchStoreBytes);
        EXPECT_FALSE (logSinceStart().contains ("beginning erase"));
        EXPECT_TRUE (service().requests ("userinfo").empty()) << "a failed upload ends before the records";

        ASSERT_TRUE (unplugAndWait());
    }
}

/** A run the service answered so that the watch cannot tell it was kept: the watch is not
    erased, and the next sync, perhaps by a new program run, finds the same runs on it. */
struct UnreadableAnswerThenACleanSync
{
    // Becomes part of the generated test name, so it may hold letters, digits and underscores
    // only, and must differ between the cases.
    const char* name;
    bool programRestarted;   // the next sync reads the record back from the state store's file
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct, so it has to stay in the struct's namespace.
void PrintTo (const UnreadableAnswerThenACleanSync& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter to the watch fixture; GetParam then gives the case at hand.
class KestrowRunsAcceptedTest : public KestrowTest, public ::testing::WithParamInterface<UnreadableAnswerThenACleanSync>
{
};

TEST_P (KestrowRunsAcceptedTest, TheNextSyncSendsOnlyTheRunsTheServiceDidNotAccept)
{
    // How often the service kept each run document.
    const auto keptRuns = [this] {
        // Keyed by the document's text, so a run kept twice shows up as one entry with the count
        // 2.
        std::map<std::string, int> kept;
        for (const auto& run : service().control ("GET", "/_control/kept?kind=run"))
            ++kept[run["document"].asString()];
        return kept;
    };
    addMember();
    // One request is let through and the next one is spoiled: run 1 is answered properly, run 2
    // gets the broken answer, and runs 3 and 4 are normal again.
    service().setFault ("kestrow/sync", json (R"({"body": "malformed", "skip": 1, "count": 1})"));
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);
    const auto faulted = upload (*watch);
    ASSERT_EQ (faulted.thrown.kind, Thrown::nothing) << faulted.thrown.message;
    ASSERT_TRUE (faulted.failed);
    ASSERT_EQ (keptRuns().size(), (size_t) runsOnTheWatch - 1) << "the second run's answer broke off before it was kept";
    ASSERT_FALSE (wasErased (*watch));

    // The model has to see the unplugging while it is still held; waitUntilGone then drops the
    // reference, and `watch` is not used again until it is assigned anew.
    ASSERT_TRUE (unplugAndWaitUntilDetached (pluggedIn[pluggedIn.size() - 1], *watch));
    ASSERT_TRUE (waitUntilGone());
    // Without the instance in memory, the next sync has to read the accepted runs back from the
    // file, as a new program run would.
    if (GetParam().programRestarted)
        StateStore::deleteInstance();
    // The service is not reset between the two syncs, because it has to remember the kept runs, so
    // the new requests are counted as a difference.
    const auto sentBefore = service().requests ("kestrow/sync").size();
    logMark = readLog().length();
    watch = plugWatch();
    ASSERT_NE (watch, nullptr);

    const auto clean = upload (*watch);
    EXPECT_EQ (clean.thrown.kind, Thrown::nothing) << clean.thrown.message;
    EXPECT_FALSE (clean.failed);
    EXPECT_EQ (service().requests ("kestrow/sync").size() - sentBefore, 1u) << "only the run the service did not keep";
    const auto kept = keptRuns();
    EXPECT_EQ (kept.size(), (size_t) runsOnTheWatch);
    // Shows both halves of the rule: run 2 has now arrived, and none of the other three was kept a
    // second time.
    for (const auto& [document, times] : kept)
        EXPECT_EQ (times, 1) << document;
    EXPECT_TRUE (wasErased (*watch)) << "every run is on the service";
    const auto log = logSinceStart();
    // Run numbers in the log start at 1. Run 2 is left out, as it is the one that had to be sent
    // again.
    for (int run : { 1, 3, 4 })
        EXPECT_TRUE (log.contains ("workout " + juce::String (run) + " already accepted by the service: not sent again")) << run;
}

INSTANTIATE_TEST_SUITE_P (NextSync, KestrowRunsAcceptedTest,
                          ::testing::Values (UnreadableAnswerThenACleanSync { "sameProgram", false },
                                             UnreadableAnswerThenACleanSync { "afterARestart", true }),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST_F (KestrowTest, ARunTheServiceAnsweredBeforeTheWatchWentIsNotSentAgain)
{
    addMember();
    // The first run's answer is held until the watch has gone, so the upload cannot read it first.
    service().setFault ("kestrow/sync", json (R"({"delay": 2, "count": 1})"));
    // Plugged in after the fault is set, so that already the first run meets the delayed answer.
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);
    bool uploaded = false, failed = false;
    // One step for both halves of the test: the routine is resumed after the unplugging where it
    // had stopped, and not begun again.
    const auto step = [&] { return watch->uploadWorkoutsProtoThread (uploaded, failed, {}, {}); };
    const auto faulted = catchThrown ([&] {
        // Stops stepping as soon as the service has the first run, while its answer is still held
        // back.
        ASSERT_TRUE (waitUntil ([&] { return step() != routineDone && ! service().requests ("kestrow/sync").empty(); }, waitMs, 5, true))
            << "the first run never went up";
        ASSERT_TRUE (unplugAndWaitUntilDetached (pluggedIn[pluggedIn.size() - 1], *watch));
        // An empty queue means that the worker has finished the request. The routine has not been
        // stepped since, so the answer is there but unread.
        ASSERT_TRUE (waitUntil ([] { return HttpThread::getInstance()->getQueueSize() == 0; }, waitMs, 5, true))
            << "the service's answer never came";
        // The routine now finds an answer and no watch. It has to note the accepted run before it
        // ends, and must not send the next one.
        drive (step, waitMs);
    });
    ASSERT_EQ (faulted.kind, Thrown::nothing) << faulted.message;
    ASSERT_EQ (service().requests ("kestrow/sync").size(), 1u) << "nothing more went up for a watch that went";
    ASSERT_TRUE (waitUntilGone());

    watch = plugWatch();
    ASSERT_NE (watch, nullptr);
    const auto clean = upload (*watch);
    EXPECT_EQ (clean.thrown.kind, Thrown::nothing) << clean.thrown.message;
    EXPECT_FALSE (clean.failed);
    // One request from before the unplugging and three from after it make four, since the service
    // was not reset in between.
    EXPECT_EQ (service().requests ("kestrow/sync").size(), (size_t) runsOnTheWatch) << "each run went up once";
    EXPECT_TRUE (logSinceStart().contains ("workout 1 already accepted by the service: not sent again"));
    EXPECT_TRUE (wasErased (*watch)) << "every run is on the service";
}

TEST_F (KestrowTest, AFailedReadConvertOrEraseIsReportedAndNothingIsLost)
{
    // `sent` tells whether the failure comes after the upload: a failed read or conversion stops
    // everything, while a failed erase leaves all runs on the service and on the watch.
    struct Case
    {
        const char* name;
        const char* commands;
        bool sent;
    };
    const Case cases[] = {
        { "read fails", R"({"readWorkouts": {"action": "watchReadRuns", "result": 9}})", false },
        { "convert fails", R"({"convertWorkouts": {"action": "watchConvertRuns", "result": 9}})", false },
        { "erase fails", R"({"eeprom-erase": {"action": "none", "result": 9}})", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        addMember();
        auto* watch = plugWatch (Json::Value (Json::objectValue), json (c.commands));
        ASSERT_NE (watch, nullptr);

        const auto outcome = upload (*watch);
        EXPECT_TRUE (outcome.failed);
        EXPECT_EQ (outcome.uploaded, c.sent);
        EXPECT_EQ ((int) watchRuns().size(), c.sent ? runsOnTheWatch : 0);
        // The store is unchanged in all three cases, also where only the erase went wrong.
        EXPECT_EQ (watch->getAttributeAsUInteger (Keys::workoutStorageUsed, 0), watchStoreBytes);

        ASSERT_TRUE (unplugAndWait());
    }
}

TEST_F (KestrowTest, DemoRunsAreNotSentAndAnUnverifiedMemberUploadsNothing)
{
    {
        SCOPED_TRACE ("demo runs only");
        addMember();
        // A store whose only runs are demo runs: none is sent, and the watch is cleared of them.
        Json::Value commands;
        // The conversion still runs, and its effects mark each of the four runs, numbered from 1,
        // as a demo.
        commands["convertWorkouts"] = json (R"({"action": "watchConvertRuns", "effects": {
            "workout.1.demo": true, "workout.2.demo": true, "workout.3.demo": true, "workout.4.demo": true}})");
        auto* watch = plugWatch (Json::Value (Json::objectValue), commands);
        ASSERT_NE (watch, nullptr);
        const auto outcome = upload (*watch);
        // Having nothing to send is not a failure, which is why the erase may follow.
        EXPECT_FALSE (outcome.failed);
        EXPECT_FALSE (outcome.uploaded);
        EXPECT_TRUE (watchRuns().empty());
        EXPECT_TRUE (logSinceStart().contains ("no workouts uploaded"));
        EXPECT_TRUE (wasErased (*watch));
        ASSERT_TRUE (unplugAndWait());
    }
    {
        SCOPED_TRACE ("invalid PIN");
        // Removes the member confirmed above, so that the same PIN can be entered as invalid.
        service().reset();
        Json::Value body;
        body["pin"] = memberPin;
        body["status"] = "invalid";
        service().control ("POST", "/_control/pins", body);
        auto* watch = plugWatch();
        ASSERT_NE (watch, nullptr);
        const auto outcome = upload (*watch);
        // An invalid PIN ends the upload with an exception, before any run is sent and without an
        // erase.
        EXPECT_EQ (outcome.thrown.kind, Thrown::linkora);
        EXPECT_EQ (outcome.thrown.code, ErrorPair::accountReset);
        EXPECT_TRUE (service().requests ("kestrow/sync").empty());
        EXPECT_EQ (watch->getAttributeAsUInteger (Keys::workoutStorageUsed, 0), watchStoreBytes);
    }
}

//==============================================================================
TEST_F (KestrowTest, RecordsAreStoredOnTheWatchWithTheirOwnScales)
{
    Json::Value records;
    records["bestMile"] = "380";
    records["best1k"] = "230";
    records["best10k"] = "2700";
    // The same text stands in both distances to show their scales: 12.345 becomes 1234500 for the
    // longest run, times 100000, and 12345 for the total, times 1000.
    records["longestRun"] = "12.345";
    records["totalDistance"] = "12.345";
    addMember (records);  // no "best5k"
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);

    bool failed = false;
    drive ([&] { return watch->userRecordsProtoThread (memberPin, failed); });
    EXPECT_FALSE (failed);
    // The PIN travels as a request header and not in the address.
    EXPECT_EQ (service().requests ("userinfo")[0]["headers"]["pin"].asString(), memberPin);

    // The missing best5k is expected as 0: a complete answer replaces the record the watch had,
    // even where it has no value for it.
    const std::pair<const char*, unsigned int> expected[] = {
        { Keys::record1Mile, 380u },  { Keys::record1Km, 230u },          { Keys::record5Km, 0u },
        { Keys::record10Km, 2700u }, { Keys::recordLongest, 1234500u }, { Keys::recordTotalDistance, 12345u },
    };
    // Read with the default 99, so that a record that was not written cannot pass as 0.
    for (const auto& [key, value] : expected)
        EXPECT_EQ (watch->getAttributeAsUInteger (key, 99), value) << key;
}

TEST_F (KestrowTest, RecordsAnswerWithoutAllTimeWritesNothingAndAFailedRequestFails)
{
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);

    // An unconfirmed PIN: the service answers without records.
    Json::Value body;
    // The PIN is known but not confirmed, which is not an error of the request: the routine ends
    // normally and leaves the records alone.
    body["pin"] = memberPin;
    body["status"] = "unconfirmed";
    service().control ("POST", "/_control/pins", body);
    bool failed = false;
    drive ([&] { return watch->userRecordsProtoThread (memberPin, failed); });
    EXPECT_FALSE (failed);
    // 1520 is what the scenario's watch starts with; a zero here would mean that the answer
    // without records had been written.
    EXPECT_EQ (watch->getAttributeAsUInteger (Keys::record5Km, 0), 1520u) << "the watch's own records stay";
    EXPECT_TRUE (logSinceStart().contains ("userinfo service error:"));

    // Now the request itself fails, and `failed`, still false from the first run, has to be set.
    service().setFault ("userinfo", json (R"({"status": 503})"));
    drive ([&] { return watch->userRecordsProtoThread (memberPin, failed); });
    EXPECT_TRUE (failed);
}

//==============================================================================
TEST_F (KestrowTest, EphemerisIsTakenThenNotModifiedAndItsDateWrittenOnlyOnSuccess)
{
    downloadConfiguration();
    // This watch accepts the download but fails the command that stores it, which separates a good
    // answer from a finished update.
    auto* watch = plugWatch (Json::Value (Json::objectValue),
                             json (R"({"ephemeris-update": {"action": "none", "result": 9}})"));
    ASSERT_NE (watch, nullptr);
    const auto oldDate = watch->getAttributeAsUInteger (Keys::gpsEphemerisDate, 0);
    const auto serviceDate = (juce::uint32) service().control ("GET", "/_control/settings")["ephemerisDate"].asUInt();
    // A precondition: if the watch's date were not older, the service would answer 304 and no
    // image would reach the watch.
    ASSERT_LT (oldDate, serviceDate);

    // The watch refuses the image: its date stays, so the next sync asks for it again.
    drive ([&] { return watch->getPostSync().updateEphemerisProtoThread(); }, waitMs);
    EXPECT_EQ (watch->getAttributeAsUInteger (Keys::gpsEphemerisDate, 0), oldDate);
    // The second run has to ask with the same old date, since the first one did not store the
    // image.
    drive ([&] { return watch->getPostSync().updateEphemerisProtoThread(); }, waitMs);
    auto requests = service().requests ("ephemeris");
    ASSERT_EQ (requests.size(), 2u);
    for (const auto& request : requests)
    {
        // The attribute counts seconds and the formatter takes milliseconds, hence the factor of
        // 1000.
        EXPECT_EQ (request["headers"]["if-modified-since"].asString(), formatHttpDate ((juce::int64) oldDate * 1000).toStdString());
        EXPECT_EQ (request["status"].asInt(), 200);
        EXPECT_TRUE (juce::String (request["path"].asString()).endsWith ("/KW5F00440311"));
    }

    // A watch that takes it: the image arrives unpacked and the date is the archive's.
    ASSERT_TRUE (unplugAndWait());
    // The replacement watch has no scripted failure and starts with the scenario's old date again.
    watch = plugWatch();
    ASSERT_NE (watch, nullptr);
    drive ([&] { return watch->getPostSync().updateEphemerisProtoThread(); }, waitMs);
    EXPECT_EQ (watch->getAttributeAsUInteger (Keys::gpsEphemerisDate, 0), serviceDate);
    std::vector<juce::uint8> image;
    ASSERT_TRUE (getBinaryAttribute (*watch, "device.gps.ephemeris.image", image));
    EXPECT_EQ (image.size(), 8192u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) image.data(), 4), "SGEE");
    EXPECT_TRUE (contains (ui.states, MainWindowState::UpdatingEphemeris));

    // Asked again with that date, the service has nothing newer: the watch is left alone.
    watch->setAttributeFromBinary ("device.gps.ephemeris.image", nullptr, 0);
    // The image attribute was emptied just before, so a needless write in this run would show.
    drive ([&] { return watch->getPostSync().updateEphemerisProtoThread(); }, waitMs);
    requests = service().requests ("ephemeris");
    // Two requests from the refusing watch, one that was taken and this one make four; the last
    // has index 3.
    ASSERT_EQ (requests.size(), 4u);
    EXPECT_EQ (requests[3]["headers"]["if-modified-since"].asString(), formatHttpDate ((juce::int64) serviceDate * 1000).toStdString());
    EXPECT_EQ (requests[3]["status"].asInt(), 304);
    // A missing attribute and an empty one both count as left alone.
    EXPECT_FALSE (getBinaryAttribute (*watch, "device.gps.ephemeris.image", image) && ! image.empty());
}

TEST_F (KestrowTest, EphemerisArchivesAreCheckedBeforeAnythingIsInflated)
{
    const auto image = ephemerisImage (8192);
    const auto archive = zipArchive (image);
    // A copy to be altered; the sound archive is still needed for the other cases.
    auto damaged = archive;
    {
        // A byte in the middle of the entry's deflated data.
        const auto* bytes = static_cast<const juce::uint8*> (archive.getData());
        // The entry's data follows its local header of 30 bytes, its name and its extra field,
        // whose lengths stand at 26 and 28. For the 8 letters of "sgee.bin" and no extra field
        // that is 30 + 8 + 0 = 38.
        const size_t start = 30 + read16 (bytes + 26) + read16 (bytes + 28);
        // The packed size stands at offset 18, and half of it leads to the middle of the data. XOR
        // with a value other than zero is certain to change the byte.
        damaged[start + read32 (bytes + 18) / 2] ^= 0x5a;
    }
    // Offset 24 of a directory record holds the unpacked size. It will say 8191 while the data
    // still inflates to 8192 bytes.
    auto understated = archive;
    // The first directory record says the image has one byte less than its data inflates to.
    writeLittleEndian32 (understated, directoryOffset (archive) + 24, (juce::uint32) image.getSize() - 1);
    const juce::String noArchive ("this is no zip archive");

    struct Case
    {
        const char* name;
        juce::MemoryBlock archive;
        juce::MemoryBlock image;   // what it unpacks to (empty: refused) ...
        const char* refusal;       // ... with this reason
    };
    // Each limit is tried at its value and one past it: 4194304 bytes and 16 entries are taken,
    // 4194305 bytes and 17 entries are refused. The large images are all zeros, so their archives
    // stay small, and 65535 is the most a 16-bit entry count can say.
    const Case cases[] = {
        { "no archive", juce::MemoryBlock (noArchive.toRawUTF8(), (size_t) noArchive.length()), {}, "is not a zip archive" },
        { "no bytes", {}, {}, "is not a zip archive" },
        { "deflated image", archive, image, "" },
        { "stored image", zipArchive (image, 0), image, "" },
        { "largest image", zipArchive (juce::MemoryBlock ((size_t) KestrowEphemerisArchive::maxImageBytes, true)),
          juce::MemoryBlock ((size_t) KestrowEphemerisArchive::maxImageBytes, true), "" },
        { "image past the largest", zipArchive (juce::MemoryBlock ((size_t) KestrowEphemerisArchive::maxImageBytes + 1, true)), {},
          "the ephemeris image has 4194305 bytes, more than 4194304" },
        { "most entries", withDirectoryCopies (archive, KestrowEphemerisArchive::maxEntries), image, "" },
        { "one entry too many", withDirectoryCopies (archive, KestrowEphemerisArchive::maxEntries + 1), {},
          "the ephemeris archive holds 17 entries, more than 16" },
        { "65535 entries", withDirectoryCopies (archive, 65535), {}, "the ephemeris archive holds 65535 entries, more than 16" },
        { "damaged image", damaged, {}, "does not unpack to the bytes its archive declares" },
        { "image larger than declared", understated, {}, "does not unpack to the bytes its archive declares" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Begins with old content, so that a refusal has to empty the block and a success has to
        // replace it.
        juce::MemoryBlock unpacked ("left over", 9);
        const auto refusal = KestrowEphemerisArchive::unpack (c.archive, unpacked);
        // An empty expected image marks a refusal, and the table's text needs to be just a part of
        // the answer. An accepted archive answers with an empty text.
        if (c.image.isEmpty())
            EXPECT_TRUE (refusal.contains (c.refusal)) << refusal;
        else
            EXPECT_EQ (refusal, "");
        // The toolkit compares two empty blocks through a null pointer: sizes first.
        EXPECT_TRUE (unpacked.getSize() == c.image.getSize() && (c.image.isEmpty() || unpacked == c.image))
            << unpacked.getSize() << " bytes unpacked";
    }
}

TEST_F (KestrowTest, TheWorkerUnpacksTheEphemerisArchiveBeforeTheDownloadIsDone)
{
    /** The archive check, noting the thread it ran on. */
    struct NotingArchive : KestrowEphemerisArchive
    {
        // Notes the thread and then does the real check, so the image is unpacked as usual.
        juce::String check (const juce::MemoryBlock& body) override
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++runs;
            return KestrowEphemerisArchive::check (body);
        }
        // Starts as true, so that only a check that ran on another thread can turn it false.
        bool onMessageThread = true;
        int runs = 0;
    };
    // A precondition: if the test itself ran on another thread, the result below would not tell
    // the worker from the caller.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    auto request = HttpRequestHandle::make (service().httpBase + ephemerisPath, HttpMethod::GET, false);
    // The limit, the form of the answer and the check are set before send, since the worker may
    // take up the request as soon as it is sent.
    request->setBodyLimit (BodyLimits::ephemerisArchive);
    request->setAnswerForm (AnswerForm::bytes);
    request->setBodyCheck (std::make_unique<NotingArchive>());
    request->send();
    ASSERT_TRUE (waitForDone (*request, waitMs));
    EXPECT_FALSE (request->hasFailed()) << request->getErrorText();
    // The request owns the check, so it is fetched back from there by its type and must not be
    // used after the request has gone.
    auto* archive = request->getBodyCheck<NotingArchive>();
    ASSERT_NE (archive, nullptr);
    EXPECT_EQ (archive->runs, 1);
    EXPECT_FALSE (archive->onMessageThread);
    // No further unpacking happens here: the image was ready when the request was done.
    const auto image = archive->takeImage();
    ASSERT_EQ (image.getSize(), 8192u);
    EXPECT_EQ (image.toString().substring (0, 4), "SGEE");
}

TEST_F (KestrowTest, AnEphemerisArchiveThatHoldsTooMuchFailsAsAFailedDownload)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock archive;
        const char* refusal;
    };
    // One archive is refused for its number of entries and one for the size of its image, so both
    // limits are seen to reach the download.
    const Case cases[] = {
        { "65535 entries", withDirectoryCopies (zipArchive (ephemerisImage (8192)), 65535),
          "the ephemeris archive holds 65535 entries, more than 16" },
        { "image past the largest", zipArchive (juce::MemoryBlock ((size_t) KestrowEphemerisArchive::maxImageBytes + 1, true)),
          "the ephemeris image has 4194305 bytes, more than 4194304" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        downloadConfiguration();
        // Comes after the reset and before the routine runs, so that the download gets this
        // archive instead of the service's own.
        serveFile (ephemerisPath, c.archive);
        auto* watch = plugWatch();
        ASSERT_NE (watch, nullptr);
        const auto oldDate = watch->getAttributeAsUInteger (Keys::gpsEphemerisDate, 0);
        // Plugging in has already written to the log, and so have earlier passes; the checks below
        // read what comes after this point.
        const auto mark = logSinceStart().length();
        // A state left over from an earlier pass would spoil the check that none was shown.
        ui.states.clear();

        drive ([&] { return watch->getPostSync().updateEphemerisProtoThread(); }, waitMs);
        const auto log = logSinceStart().substring (mark);
        EXPECT_TRUE (log.contains (juce::String ("failed: ") + c.refusal)) << log;
        EXPECT_TRUE (log.contains ("ephemeris download failed")) << log;
        EXPECT_FALSE (log.contains ("new SGEE expiration")) << "no image went to the watch";
        EXPECT_FALSE (contains (ui.states, MainWindowState::UpdatingEphemeris));
        EXPECT_EQ (watch->getAttributeAsUInteger (Keys::gpsEphemerisDate, 0), oldDate);
        // The refused archive is not asked for again within the same sync.
        ASSERT_EQ (service().requests ("ephemeris").size(), 1u);
        ASSERT_TRUE (unplugAndWait());
    }
}

TEST_F (KestrowTest, MessageLinesAreParsedAndSkippedByTheirRules)
{
    struct Case
    {
        const char* line;
        bool taken;
        int messageTemplate;
        const char* message;
    };
    // Exactly as long as allowed; one more letter makes the line that is refused.
    const juce::String longest (juce::String::repeatedString ("x", KestrowPostSync::maxMessageLength));
    const juce::String tooLong = longest + "y";
    // The number has to be followed by white space and then by some text, so "7x", "77Nothing" and
    // "5 " are skipped. It is kept in one byte, so 300 becomes 300 & 0xff = 44. Without a leading
    // number the first word is dropped and template 0 is used: "Go far" gives "far". A backslash
    // and an n in the line become a line break.
    const Case cases[] = {
        { "3 Keep going\\nyou are fast", true, 3, "Keep going\nyou are fast" },
        { "  \t12\tTabbed", true, 12, "Tabbed" },
        { "300 Template wraps", true, 300 & 0xff, "Template wraps" },
        { "Go far", true, 0, "far" },
        { "7", false, 0, "" },
        { "7x", false, 0, "" },
        { "77Nothing", false, 0, "" },
        { "5 ", false, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        int messageTemplate = -1;
        juce::String message;
        EXPECT_EQ (KestrowPostSync::parseMessageLine (c.line, messageTemplate, message), c.taken);
        // The two results are compared for accepted lines only; for a skipped line just the return
        // value counts.
        if (c.taken)
        {
            EXPECT_EQ (messageTemplate, c.messageTemplate);
            EXPECT_EQ (message, c.message);
        }
    }
    int messageTemplate = 0;
    juce::String message;
    EXPECT_TRUE (KestrowPostSync::parseMessageLine ("1 " + longest, messageTemplate, message));
    EXPECT_FALSE (KestrowPostSync::parseMessageLine ("1 " + tooLong, messageTemplate, message));
}

TEST_F (KestrowTest, PostSyncLoadsTheMessagesSetsTheClockAndSkipsDownloadsAfterAFailure)
{
    downloadConfiguration();
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);

    // `failed` also steers the routine: false lets the downloads run, and the second half of the
    // test passes true.
    bool failed = false;
    drive ([&] { return watch->accessTokenProtoThread (failed); }, waitMs);
    EXPECT_EQ (service().requests ("attaboy").size(), 1u);
    EXPECT_EQ (service().requests ("ephemeris").size(), 1u);
    // Counts the slots that hold text, since the number of messages depends on the served list.
    int filled = 0;
    for (int slot = 0; slot < KestrowPostSync::messageSlots; ++slot)
        if (watch->getAttributeAsString (("device.attaboy." + juce::String (slot) + ".message").toRawUTF8(), {}).isNotEmpty())
            ++filled;
    EXPECT_GT (filled, 0);
    // Asks for the attribute itself and not for its text, because an unused slot may be written as
    // empty.
    EXPECT_TRUE (watch->getAttributeValue ("device.attaboy.8.message") != nullptr) << "every slot is written";
    EXPECT_TRUE (watch->getAttributeAsBoolean (Keys::timeSet, false));

    failed = true;
    // Cleared, so that the true expected below has to come from the second run.
    watch->setAttributeFromBoolean (Keys::timeSet, false);
    drive ([&] { return watch->accessTokenProtoThread (failed); }, waitMs);
    // The service was not reset, so counts that stay at 1 mean that the second run asked for
    // neither download. The clock is set all the same.
    EXPECT_EQ (service().requests ("attaboy").size(), 1u);
    EXPECT_EQ (service().requests ("ephemeris").size(), 1u);
    EXPECT_TRUE (watch->getAttributeAsBoolean (Keys::timeSet, false));
}

//==============================================================================
class KestrowPatchTest : public KestrowTest
{
protected:
    /** A watch whose receiver patch is out of date: the served document requires 5.1. */
    Kestrow* plugOutdatedWatch()
    {
        // Both values differ from those of an installed patch, and the CRC of 1 is also what the
        // tests look for when nothing was written.
        Json::Value attributes;
        attributes[Keys::gpsPatchStatus]["uint"] = 0;
        attributes[Keys::gpsPatchCrc]["uint"] = 1;
        return plugWatch (attributes);
    }

    int patchDownloads()
    {
        // The firmware list may hold other images too, so the requests are picked out by their
        // path.
        int count = 0;
        for (const auto& request : service().requests ("firmware"))
            count += juce::String (request["path"].asString()).contains ("gpspatch") ? 1 : 0;
        return count;
    }

    Thrown runFirmware (Kestrow& watch, bool& abandoned)
    {
        // Callers that look only at the effects may ignore the returned exception; a test that
        // needs a clean end has to check its kind.
        return catchThrown ([&] { drive ([&] { return watch.firmwareUpdateProtoThread (abandoned, false); }, waitMs); });
    }
};

TEST_F (KestrowPatchTest, RequiredPatchIsOfferedCheckedAndWrittenToTheWatch)
{
    downloadConfiguration();
    auto* watch = plugOutdatedWatch();
    ASSERT_NE (watch, nullptr);

    // Starts as true, so that the false below shows that the routine wrote it.
    bool abandoned = true;
    const auto thrown = runFirmware (*watch, abandoned);
    EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_FALSE (abandoned);
    ASSERT_EQ (ui.updateBoxes.size(), 1u);
    EXPECT_EQ (ui.updateBoxes[0].kind, UpdateBoxKind::requiredGpsPatch);
    EXPECT_EQ (patchDownloads(), 1);
    EXPECT_TRUE (watch->getPatchUpdate().wasInstalled());
    // Read back from the watch, where it was 1 before: the patch has arrived there and was not
    // merely downloaded.
    EXPECT_EQ (watch->getAttributeAsUInteger (Keys::gpsPatchCrc, 0), patchCrc);
    EXPECT_TRUE (contains (ui.states, MainWindowState::GpsPatchUpdated));
    EXPECT_EQ (ui.quitRequests, 0);
}

TEST_F (KestrowPatchTest, DisabledPatchOrRefusedOptionalPatchInstallsNothing)
{
    downloadConfiguration();
    auto* watch = plugOutdatedWatch();
    ASSERT_NE (watch, nullptr);
    // With the option set the update passes without an offer, although the patch is required.
    Options::getInstance()->setBoolOption ("disable-gps-patch", true, OptionSource::CommandLine);
    bool abandoned = false;
    runFirmware (*watch, abandoned);
    // The options are shared by the whole program, so this is set back before the next run, which
    // needs the offer.
    Options::getInstance()->setBoolOption ("disable-gps-patch", false, OptionSource::CommandLine);
    EXPECT_TRUE (ui.updateBoxes.empty());
    EXPECT_EQ (patchDownloads(), 0);

    // Refusing a required patch quits the program; closing the prompt by unplugging does not.
    ui.updateAnswers = { ModalResult::otherButton };
    // The same watch can be used again, since nothing was installed and its patch is still out of
    // date.
    runFirmware (*watch, abandoned);
    EXPECT_EQ (ui.quitRequests, 1);
    EXPECT_EQ (patchDownloads(), 0);
    // The prompt closes because the device list changed, which is not a refusal: the update is
    // abandoned, but the number of quit requests stays at 1.
    ui.updateAnswers = { ModalResult::deviceListChanged };
    runFirmware (*watch, abandoned);
    EXPECT_TRUE (abandoned);
    EXPECT_EQ (ui.quitRequests, 1);
}

TEST_F (KestrowPatchTest, BadDigestIsRetriedOnceSilentlyThenReported)
{
    struct Case
    {
        const char* digestFault;
        int subCode;
        int downloads;
    };
    // Both faults take one silent retry, so two downloads come before the alert; the sub-code
    // alone differs.
    const Case cases[] = { { "wrong", ErrorPair::firmwareDigestMismatch, 2 }, { "short", ErrorPair::firmwareDigestMissing, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.digestFault);
        downloadConfigurationWithDigestFault (c.digestFault);
        // Each pass has to find its own retry line, so the log under test starts here.
        logMark = readLog().length();
        auto* watch = plugOutdatedWatch();
        ASSERT_NE (watch, nullptr);

        bool abandoned = false;
        runFirmware (*watch, abandoned);
        EXPECT_EQ (patchDownloads(), c.downloads);
        ASSERT_EQ (ui.alerts.size(), 1u);
        EXPECT_EQ (ui.alerts[0].kind, FirmwareAlertKind::gpsPatchDigestFailed);
        EXPECT_EQ (ui.alerts[0].error.code, ErrorPair::gpsPatchDigestFailed);
        EXPECT_EQ (ui.alerts[0].error.subCode, c.subCode);
        // The first and the last place of the text are the same, so it stands in the log no more
        // than once; the two downloads show that the retry took place.
        EXPECT_EQ (logSinceStart().indexOf ("gpsPatchUpdateProtoThread retrying"),
                   logSinceStart().lastIndexOf ("gpsPatchUpdateProtoThread retrying"));
        EXPECT_FALSE (watch->getPatchUpdate().wasInstalled());
        EXPECT_EQ (watch->getAttributeAsUInteger (Keys::gpsPatchCrc, 0), 1u);

        ASSERT_TRUE (unplugAndWait());
    }
}

TEST_F (KestrowPatchTest, FailedDownloadsAreOfferedAgainOnlyABoundedNumberOfTimes)
{
    downloadConfiguration();
    // The fault is bound to the patch's own path and has no count, so every download of the patch
    // fails while other firmware requests are left alone.
    service().setFault ("/vornnet/firmware/kestrow/gpspatch-5.1.bin", json (R"({"status": 500})"));
    auto* watch = plugOutdatedWatch();
    ASSERT_NE (watch, nullptr);
    // Every scripted answer asks for another try, so it has to be the routine's own bound that
    // ends the downloads.
    ui.alertAnswers = std::deque<int> (10, ModalResult::rightmostButton);  // "try again", always

    bool abandoned = false;
    const auto thrown = runFirmware (*watch, abandoned);
    EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    // The first download is not a retry, hence the + 1. There is one alert for each retry offered
    // and none after the last failure: a bound of 2 would give 3 downloads and 2 alerts.
    EXPECT_EQ (patchDownloads(), KestrowPatchUpdate::maxDownloadRetries + 1);
    ASSERT_EQ ((int) ui.alerts.size(), KestrowPatchUpdate::maxDownloadRetries);
    EXPECT_EQ (ui.alerts[0].kind, FirmwareAlertKind::gpsPatchDownloadFailedRequired);
    EXPECT_EQ (ui.alerts[0].error.code, ErrorPair::gpsPatchDownloadFailed);
    EXPECT_EQ (ui.alerts[0].error.subCode, 1);
    EXPECT_FALSE (watch->getPatchUpdate().wasInstalled());
    EXPECT_TRUE (logSinceStart().contains ("the GPS patch could not be downloaded"));
}

TEST_F (KestrowPatchTest, PatchTheWatchRefusesIsNotAnnouncedAsInstalled)
{
    downloadConfiguration();
    Json::Value attributes;
    attributes[Keys::gpsPatchStatus]["uint"] = 0;
    attributes[Keys::gpsPatchCrc]["uint"] = 1;
    // The download and its check succeed, and only the command that writes the patch fails.
    auto* watch = plugWatch (attributes, json (R"({"gpspatch-update": {"action": "none", "result": 9}})"));
    ASSERT_NE (watch, nullptr);

    bool abandoned = false;
    runFirmware (*watch, abandoned);
    EXPECT_EQ (patchDownloads(), 1);
    // Having the file is not enough: the patch counts as installed once the watch has taken it.
    EXPECT_FALSE (watch->getPatchUpdate().wasInstalled());
    EXPECT_FALSE (contains (ui.states, MainWindowState::GpsPatchUpdated));
    EXPECT_TRUE (logSinceStart().contains ("the watch did not take the GPS patch"));
}

//==============================================================================
TEST_F (KestrowTest, FactoryRestoreReportsAFailedCommandAndTheEscapeHatchPassesItOn)
{
    struct Case
    {
        const char* name;
        const char* commands;
        bool succeeds;
    };
    // The restore needs both commands, so the failure of either one makes the whole a failure.
    const Case cases[] = {
        { "both commands work", "{}", true },
        { "erase fails", R"({"eeprom-erase": {"action": "none", "result": 9}})", false },
        { "restore fails", R"({"restoreDefaults": {"action": "none", "result": 9}})", false },
    };
    // Holds for all the cases and is set back after the loop, because the options are shared with
    // the other tests.
    Options::getInstance()->setBoolOption ("disable-sgee-check", true, OptionSource::CommandLine);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        logMark = readLog().length();
        auto* watch = plugWatch (Json::Value (Json::objectValue), json (c.commands));
        ASSERT_NE (watch, nullptr);
        // Both flags start as the opposite of what is expected, so the routine has to write them
        // in each case.
        bool restored = ! c.succeeds, followUp = ! c.succeeds;
        drive ([&] { return watch->escapeHatchProtoThread (restored, followUp); }, waitMs);
        EXPECT_EQ (restored, c.succeeds);
        EXPECT_EQ (followUp, c.succeeds);
        EXPECT_EQ (logSinceStart().contains ("factory restore failed"), ! c.succeeds);
        ASSERT_FALSE (ui.progress.empty());
        // The progress runs to its end after a failure too, so the display is not left halfway.
        EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);

        ASSERT_TRUE (unplugAndWait());
    }
    Options::getInstance()->setBoolOption ("disable-sgee-check", false, OptionSource::CommandLine);
}

//==============================================================================
TEST_F (KestrowTest, UnpluggingTheWatchEndsEveryWait)
{
    enum Routine
    {
        uploadRoutine,
        postSyncRoutine,
        recordsRoutine,
        firmwareRoutine,
        restoreRoutine
    };
    // A case uses one of two ways to hold the routine: a slow command named in busyCommand, or a
    // slow answer from faultService, seen through `requested`. The fields of the other way are
    // null.
    struct Case
    {
        const char* name;
        Routine routine;
        const char* commands;     // scenario commands that hold the watch in the wait
        const char* faultService;  // or a service answer that does
        const char* busyCommand;   // the wait is reached once this command runs ...
        const char* requested;     // ... or once the service has this request
    };
    const char* const slowAnswer = R"({"delay": 20})";
    // Each wait of the five routines gets its own line, so a new wait in one of them needs a new
    // line here.
    const Case cases[] = {
        { "reading", uploadRoutine, R"({"readWorkouts": {"action": "watchReadRuns", "delayMs": 60000}})", nullptr, "readWorkouts", nullptr },
        { "converting", uploadRoutine, R"({"convertWorkouts": {"action": "watchConvertRuns", "delayMs": 60000}})", nullptr, "convertWorkouts",
          nullptr },
        { "run upload", uploadRoutine, "{}", "kestrow/sync", nullptr, "kestrow/sync" },
        { "erasing", uploadRoutine, R"({"eeprom-erase": {"action": "none", "delayMs": 60000}})", nullptr, "eeprom-erase", nullptr },
        { "records", recordsRoutine, "{}", "userinfo", nullptr, "userinfo" },
        { "ephemeris download", postSyncRoutine, "{}", "ephemeris", nullptr, "ephemeris" },
        { "ephemeris update", postSyncRoutine, R"({"ephemeris-update": {"action": "none", "delayMs": 60000}})", nullptr, "ephemeris-update",
          nullptr },
        { "messages download", postSyncRoutine, "{}", "attaboy", nullptr, "attaboy" },
        { "writing a message", postSyncRoutine, R"({"writeAttaboy": {"action": "none", "delayMs": 60000}})", nullptr, "writeAttaboy", nullptr },
        { "patch download", firmwareRoutine, "{}", "/vornnet/firmware/kestrow/gpspatch-5.1.bin", nullptr, "firmware" },
        { "patch install", firmwareRoutine, R"({"gpspatch-update": {"action": "none", "delayMs": 60000}})", nullptr, "gpspatch-update", nullptr },
        { "restore", restoreRoutine, R"({"restoreDefaults": {"action": "none", "delayMs": 60000}})", nullptr, "restoreDefaults", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service().reset();
        addMember();
        downloadConfiguration();
        // Set after the configuration has been downloaded, so that the delay meets the routine and
        // not the preparation.
        if (c.faultService != nullptr)
            service().setFault (c.faultService, json (slowAnswer));
        Json::Value attributes (Json::objectValue);
        // The firmware routine has something to wait for only when the patch is out of date.
        if (c.routine == firmwareRoutine)
        {
            attributes[Keys::gpsPatchStatus]["uint"] = 0;
            attributes[Keys::gpsPatchCrc]["uint"] = 1;
        }
        auto* watch = plugWatch (attributes, json (c.commands));
        ASSERT_NE (watch, nullptr);

        bool uploaded = false, failed = false, restored = false, abandoned = false;
        // Gives the five routines one form, so that the loop below can step any of them. The
        // answer 0 is taken as the end of the routine.
        const std::function<int()> step = [&] {
            switch (c.routine)
            {
                case uploadRoutine: return watch->uploadWorkoutsProtoThread (uploaded, failed, {}, {});
                case postSyncRoutine: return watch->accessTokenProtoThread (failed);
                case recordsRoutine: return watch->userRecordsProtoThread (memberPin, failed);
                case firmwareRoutine: return watch->firmwareUpdateProtoThread (abandoned, false);
                case restoreRoutine: return watch->restoreDefaults (restored);
            }
            return 0;
        };
        const auto inTheWait = [&] {
            // The name is compared as well, because another command of the same routine may be
            // running on the way to the one wanted.
            if (c.busyCommand != nullptr)
                return watch->isBusy() && watch->getCommandName() == c.busyCommand;
            return ! service().requests (c.requested).empty();
        };
        const auto thrown = catchThrown ([&] {
            // Steps first and looks afterwards, and requires that the routine has not ended, so
            // the watch is pulled out during the wait and not after it.
            ASSERT_TRUE (waitUntil ([&] { return step() != 0 && inTheWait(); }, waitMs, 5, true)) << "the wait was not reached";
            unplugWatch();
            // Far shorter than what holds the wait (60 s commands, 20 s answers).
            EXPECT_TRUE (waitUntil ([&] { return step() == 0; }, 15000, 5, true)) << "the wait did not end";
        });
        // A routine may end normally or with the program's own exception; any other exception is a
        // failure.
        EXPECT_TRUE (thrown.kind == Thrown::nothing || thrown.kind == Thrown::linkora) << thrown.message;
        // The next case plugs in a watch of the same scenario, so this one has to be out of the
        // list.
        ASSERT_TRUE (waitUntilGone());
    }
}

//==============================================================================
TEST_F (KestrowTest, ShortOperationsFollowTheWatchsRules)
{
    auto* watch = plugWatch();
    ASSERT_NE (watch, nullptr);

    // The throwing rows carry 0 as a filler; their result is not compared, because the exception
    // skips that check.
    struct Comparison
    {
        const char* a;
        const char* b;
        int result;             // when nothing is thrown
        const char* thrown;     // or the text thrown
    };
    // Versions with the same letter compare by the difference of their numbers: 261 - 259 = 2 and
    // 100 - 300 = -200. Two equal texts give 0 even with the letter X, which is refused as soon as
    // the texts differ.
    const Comparison comparisons[] = {
        { "C261", "C259", 2, nullptr },
        { "B100", "B300", -200, nullptr },
        { "X1", "X1", 0, nullptr },
        { "C261", "B261", 0, "compareFirmwareVersion: mismatched version types" },
        { "1.2", "1.3", 0, "compareFirmwareVersion: invalid version" },
        { "C", "C1", 0, "compareFirmwareVersion: invalid version" },
        { "X1", "X2", 0, "compareFirmwareVersion: invalid version" },
    };
    for (const auto& c : comparisons)
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        try
        {
            EXPECT_EQ (watch->compareFirmwareVersions (c.a, c.b), c.result);
            // Reached when nothing was thrown, so a row that expects a text fails here.
            EXPECT_EQ (c.thrown, nullptr);
        }
        catch (const char* text)
        {
            // The routine throws plain text, not an exception object. A row that expects no text
            // fails here, as its pointer is null.
            EXPECT_STREQ (text, c.thrown);
        }
    }

    EXPECT_EQ (watch->getFirmwareVersion ("main", -1), "C261");
    EXPECT_EQ (watch->getFirmwareVersion ({}, -1), "C261");
    EXPECT_EQ (watch->getFirmwareVersion ("net", -1), "");

    // The case of the letter matters: c100 is accepted with a low number, while a capital C needs
    // 261 and C260 is refused. Another letter does not pass with a higher number, as B300 shows,
    // nor does an empty version.
    const std::pair<const char*, bool> versions[] = { { "c100", true }, { "C261", true }, { "C260", false }, { "B300", false }, { "", false } };
    for (const auto& [version, extended] : versions)
    {
        watch->setAttributeFromString (Keys::firmwareVersion, version);
        EXPECT_EQ (watch->hasExtendedStatsFirmware(), extended) << version;
    }

    EXPECT_TRUE (watch->isClockSetAutomatically());
    watch->setClockSetAutomatically (false);
    // Mode 2 stands for setting the clock by hand and mode 1 for setting it automatically. The
    // default of 9 makes a missing attribute fail.
    EXPECT_EQ (watch->getAttributeAsUInteger (Keys::clockSetMode, 9), 2u);
    EXPECT_FALSE (watch->isClockSetAutomatically());
    watch->setAttributeFromUInteger (Keys::clockSetMode, 1);
    EXPECT_TRUE (watch->isClockSetAutomatically());

    watch->setAttributeFromString (Keys::workoutLoop, "3,12,-1,0,x");
    const auto loop = watch->getWorkoutLoop();
    // Of the five entries, 3 and 0 are taken, in whatever order they stand; 12, -1 and x are
    // passed over without spoiling the rest.
    for (int i = 0; i < Kestrow::workoutLoopSize; ++i)
        EXPECT_EQ (loop[(size_t) i], i == 0 || i == 3) << i;
    // The braces set all flags to false before three of them are turned on.
    Kestrow::WorkoutLoop flags {};
    flags[0] = flags[3] = flags[6] = true;
    watch->setWorkoutLoop (flags);
    // The list is written in ascending order with commas. Flag 6 was set as well but does not
    // appear in it.
    EXPECT_EQ (watch->getAttributeAsString (Keys::workoutLoop, {}), "0,3");
}
} // namespace Linkora::Test
