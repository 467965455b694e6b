// The first-generation band's activity sync, erase and token refresh against the simulated
// band and the local member web service.

#include "BandSyncTest.h"
#include "core/DataFolder.h"
#include "core/TimeHelpers.h"
#include "models/Torvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
/** The sizes of the large blocks the process allocates while a test listens: any thread
    may allocate, so the record is lock-free and has a fixed length. */
struct LargeAllocations
{
    // Smaller blocks go unrecorded, so that ordinary strings and nodes do not fill the record; the
    // test that counts asserts that its document is larger than this.
    static constexpr size_t smallest = 16 * 1024;
    // A fixed length, because note() runs inside operator new: a container that grew there would
    // call operator new again.
    static constexpr size_t kept = 8192;
    static inline std::atomic<bool> listening { false };
    static inline std::atomic<size_t> count { 0 };
    static inline std::atomic<size_t> sizes[kept] {};

    // Runs on whichever thread allocates, for each block of the process, so it must neither
    // allocate nor throw. While nobody listens it costs two comparisons and no write.
    static void note (size_t size) noexcept
    {
        if (size < smallest || ! listening.load (std::memory_order_relaxed))
            return;
        // fetch_add gives each caller a slot of its own, so two threads never write the same
        // entry. The count goes on rising past the end of the array, which is why both this method
        // and stop() check it against the length.
        const size_t at = count.fetch_add (1, std::memory_order_relaxed);
        if (at < kept)
            sizes[at].store (size, std::memory_order_relaxed);
    }

    // The count is cleared before listening begins; the other way round, blocks noted in between
    // would be lost. Old sizes stay in the array, which does no harm because stop() reads no
    // further than the count.
    static void start()
    {
        count = 0;
        listening = true;
    }

    static std::vector<size_t> stop()
    {
        // Listening must end before the vector is filled, because its growth goes through the same
        // operator new: with 8-byte entries, room for 2048 of them is a block of 16384 bytes, just
        // large enough to be noted.
        listening = false;
        std::vector<size_t> out;
        // The count may exceed the array: after 9000 large blocks the first 8192 are returned and
        // the rest are dropped.
        for (size_t i = 0; i < std::min (count.load(), kept); ++i)
            out.push_back (sizes[i].load());
        return out;
    }
};
} // namespace

// The process's allocator, counting the large blocks (the array forms come here too). The
// compiler takes the pairing of these new and delete forms with malloc and free for a mismatch.
// A sanitizer brings an allocator of its own, whose forms these would mix with: there the
// counting is left out and the test that needs it skips.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LINKORA_COUNTS_ALLOCATIONS 0
#else
// Defined as 0 or 1 and not left undefined, because the upload test also reads it in an ordinary
// if.
#define LINKORA_COUNTS_ALLOCATIONS 1
#endif
#if LINKORA_COUNTS_ALLOCATIONS
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new (std::size_t size)
{
    LargeAllocations::note (size);
    // malloc may answer a request for 0 bytes with null, which would look like exhausted memory
    // here, while operator new owes its caller a real pointer even for size 0. Asking for 1 byte
    // avoids both.
    if (void* block = std::malloc (size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
// Blocks come from malloc, so each way of deleting them has to end in free. The sized form is
// replaced as well, since the compiler may call either one.
void operator delete (void* block) noexcept { std::free (block); }
void operator delete (void* block, std::size_t) noexcept { std::free (block); }
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace Linkora::Test
{
namespace
{
const char* const bandScenario = "torvane-healthy";
} // namespace

// Fixture for one simulated band with a confirmed identity. A test plugs the band in, runs uploads
// through runUpload(), may then call erase(), and judges the result by the band's attributes, the
// requests the service received and the log.
class TorvaneActivitySyncTest : public BandSyncTest
{
protected:
    void SetUp() override
    {
        BandSyncTest::SetUp();
        auto* options = Options::getInstance();
        // The threshold test builds its capacities around these 25 percent. Tests in which a
        // failure alone should protect the store lower the value to 1.
        options->setIntOption ("tv-erase-workouts-percent", 25, OptionSource::CommandLine);
        options->setBoolOption ("erase-workouts", true, OptionSource::CommandLine);
    }

    /** The band plugged in with the identity and tokens the service issued. */
    Torvane* plugInBand (const Json::Value& commands = {}, const Json::Value& attributes = {})
    {
        // The cast gives null if nothing was plugged in or the model is of another class, so
        // callers assert the pointer before they use it.
        return dynamic_cast<Torvane*> (plugIn (bandScenario, withIdentity (band, attributes), commands));
    }

    // Calls the erase routine again and again until it reports routineDone. A timeout or an
    // exception is recorded as a failure but does not end the test, so the caller's checks of the
    // store still run.
    void erase (Torvane& model)
    {
        // The routine reports through this flag, but the tests look at the band's sample count and
        // the service's requests instead.
        bool unused = false;
        const auto thrown = catchThrown ([&] {
            if (! waitUntil ([&] { return model.eraseWorkoutsProtoThread (unused) == routineDone; }, waitMs, 5, true))
                ADD_FAILURE() << "the erase did not end";
        });
        EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    }

    // Asks the service anew on each call, so the answer is its state at that moment. The first
    // entry is enough because a test here works with a single band.
    Json::Value serviceDevice() { return service().control ("GET", "/_control/state")["devices"][0]; }
    // An attribute that is not there reads as 0, just like an empty store, so a test that compares
    // counts should first know that the count was above 0.
    static unsigned used (Torvane& model) { return model.getAttributeAsUInteger ("samples.storage.used", 0); }
};

// Two syncs in a row on the same band: the first sends the whole store, the second starts at the
// offset the service now holds and finds nothing to send.
TEST_F (TorvaneActivitySyncTest, HealthyBandUploadsItsSamplesAndTheServiceMovesTheOffset)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_TRUE (outcome.uploaded);
    EXPECT_FALSE (outcome.failed);
    EXPECT_EQ (model->getActivitySync().getUploadedWorkouts(), 1);

    const auto uploads = service().requests ("sync");
    ASSERT_EQ (uploads.size(), 1u);
    Json::Value document;
    ASSERT_TRUE (Json::Reader().parse (uploads[0]["body"].asString(), document));
    const auto samples = used (*model);
    // 1440 is the number of minutes in one day.
    ASSERT_GT (samples, 1440u) << "the scenario holds several days of minute samples";
    EXPECT_EQ (document["sampleCount"].asUInt(), samples);
    // The sync began at offset 0, so the service's new offset equals the number of samples sent.
    EXPECT_EQ (serviceDevice()["lastSyncOffset"].asUInt(), samples);
    // The fallback of 99 keeps an attribute that was never written from passing as the expected 0.
    EXPECT_EQ (model->getAttributeAsUInteger ("sample.synced.lso", 99), 0u) << "the finishing command sends the offset the sync started from";

    ASSERT_FALSE (ui.progress.empty());
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);
    // Progress may fall only by going back to exactly 0: 0, 0.4, 1, 0, 0.5 passes, while 0.4
    // followed by 0.3 fails.
    for (size_t i = 1; i < ui.progress.size(); ++i)
    {
        if (ui.progress[i] != 0.0)  // each phase starts its bar at 0
        {
            EXPECT_GE (ui.progress[i], ui.progress[i - 1]) << "at " << i;
        }
    }
    EXPECT_TRUE (contains (ui.states, MainWindowState::UploadingWorkoutsWithProgress));

    // The next sync starts where the service says the last one stopped: nothing new.
    ui.progress.clear();
    const auto again = runUpload (*model);
    EXPECT_FALSE (again.uploaded);
    EXPECT_FALSE (again.failed);
    // Still the one request of the first sync: with no new samples, no empty document is sent.
    EXPECT_EQ (calls ("sync"), 1);
    ASSERT_FALSE (ui.progress.empty());
    // A sync without anything to upload must still bring its bar to the end.
    EXPECT_DOUBLE_EQ (ui.progress.back(), 1.0);
}

// Looks for a copy made on each tick of the waiting routine. At 5 ms a tick, a wait of one second
// has up to 200 ticks, so such copies would go far past the limit of 20, while the few needed to
// build and hand over the document stay below it.
TEST_F (TorvaneActivitySyncTest, AnUploadThatWaitsForTheServiceHoldsOneCopyOfItsDocument)
{
    // Skipped at run time, so the body is still compiled in sanitizer builds.
    if (! LINKORA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "the sanitizer's allocator counts nothing for the test";
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    // The service takes a second to answer: the routine ticks every few milliseconds meanwhile.
    service().setFault ("sync", json (R"({"delay": 1.0, "count": 1})"));

    // Listening covers the upload alone. It starts after the band is plugged in and the fault is
    // set, and ends before the requests are fetched back, because reading the uploaded body makes
    // large strings of its own.
    LargeAllocations::start();
    const auto outcome = runUpload (*model);
    const auto sizes = LargeAllocations::stop();
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_TRUE (outcome.uploaded);

    const auto uploads = service().requests ("sync");
    ASSERT_EQ (uploads.size(), 1u);
    // The size of the body as the service received it sets the window for counting: for 50000
    // bytes, blocks of 50000 to 50063 bytes count as copies.
    const size_t document = uploads[0]["body"].asString().size();
    // A document below the recording limit would never be noted, and the test would pass with zero
    // copies without having measured anything.
    ASSERT_GT (document, LargeAllocations::smallest) << "the scenario's document must be large enough to be counted";
    // A block the size of the document (a text's or a buffer's, with its header) is a copy of it.
    const auto copies = std::count_if (sizes.begin(), sizes.end(), [&] (size_t size) { return size >= document && size < document + 64; });
    // Made by the band, read from it, handed to the request: a few, however long the wait.
    EXPECT_LT (copies, 20) << "the document was copied while the upload waited";
}

// Each fault has a count of 1, so the first call to either service is refused and its retry is
// answered. That makes two calls to each service, with one refresh between each pair.
TEST_F (TorvaneActivitySyncTest, ExpiredAccessTokenIsRefreshedOnceAndTheCallRetried)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    const auto oldToken = model->getAttributeAsString ("athlete.1.accessToken");
    service().setFault ("get-sync-params", json (R"({"body": "invalid_token", "count": 1})"));
    service().setFault ("sync", json (R"({"body": "invalid_token", "count": 1})"));

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_TRUE (outcome.uploaded);
    EXPECT_EQ (calls ("refresh-access-token"), 2) << "one refresh for each refused call";
    EXPECT_EQ (calls ("get-sync-params"), 2);
    EXPECT_EQ (calls ("sync"), 2);
    EXPECT_NE (model->getAttributeAsString ("athlete.1.accessToken"), oldToken);
    // The new token must not be written to the log in plain text.
    EXPECT_FALSE (logSinceStart().contains ("Access Token = " + model->getAttributeAsString ("athlete.1.accessToken")));
    EXPECT_TRUE (logSinceStart().contains ("Retrying Get Sync Params Request"));
}

// This fault has no count and therefore also meets the retry. The routine has to stop after one
// refresh and two attempts, and report it through the failed flag instead of an exception.
TEST_F (TorvaneActivitySyncTest, AStillRefusedCallAfterTheRefreshFailsWithoutASecondRefresh)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    service().setFault ("get-sync-params", json (R"({"body": "invalid_token"})"));

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_FALSE (outcome.uploaded);
    EXPECT_TRUE (outcome.failed);
    EXPECT_EQ (calls ("refresh-access-token"), 1);
    EXPECT_EQ (calls ("get-sync-params"), 2);
    EXPECT_EQ (calls ("sync"), 0);
}

// Two refusals in a row: the call is refused for its access token, then the refresh for its
// refresh token. The band then asks get-access-token for a new pair, and the upload goes through.
TEST_F (TorvaneActivitySyncTest, RefusedRefreshTokenIsRecoveredByTheDin)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    const auto oldRefresh = model->getAttributeAsString ("athlete.1.refreshToken");
    service().setFault ("get-sync-params", json (R"({"body": "invalid_token", "count": 1})"));
    service().setFault ("refresh-access-token", json (R"({"body": "invalid_grant", "count": 1})"));

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_TRUE (outcome.uploaded);
    EXPECT_EQ (calls ("get-access-token"), 2) << "one for the set-up, one for the recovery";
    EXPECT_NE (model->getAttributeAsString ("athlete.1.refreshToken"), oldRefresh);
    EXPECT_FALSE (logSinceStart().contains ("Refresh Token = " + model->getAttributeAsString ("athlete.1.refreshToken")));
}

// The recovery gets a successful answer that holds an access token but no refresh token. Half a
// pair must not be stored, so the routine throws and the band keeps what it had.
TEST_F (TorvaneActivitySyncTest, RecoveryWithoutATokenPairThrowsAndLeavesTheOldTokens)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    const auto oldAccess = model->getAttributeAsString ("athlete.1.accessToken");
    service().setFault ("refresh-access-token", json (R"({"body": "invalid_grant"})"));
    service().setFault ("get-access-token", json (R"({"status": 200, "text": "{\"access_token\": \"only-one\"}"})"));

    // Starts as true, so the false expected at the end must have been written by the routine.
    bool ok = true;
    const auto thrown = catchThrown ([&] {
        // The last argument allows the recovery through get-access-token after a refused refresh;
        // the second run below passes false.
        waitUntil ([&] { return model->getAccessTokens().refreshAccessTokenProtoThread (ok, true) == routineDone; }, waitMs, 5, true);
    });
    EXPECT_EQ (thrown.kind, Thrown::linkora);
    EXPECT_EQ (thrown.code, 12);
    EXPECT_EQ (thrown.subCode, 7);
    EXPECT_EQ (model->getAttributeAsString ("athlete.1.accessToken"), oldAccess);

    // Without recovery the refused refresh just ends unrefreshed; the routine starts clean.
    const auto quiet = catchThrown ([&] {
        waitUntil ([&] { return model->getAccessTokens().refreshAccessTokenProtoThread (ok, false) == routineDone; }, waitMs, 5, true);
    });
    EXPECT_EQ (quiet.kind, Thrown::nothing) << quiet.message;
    EXPECT_FALSE (ok);
}

// The same empty DIN is refused in the state the band was plugged in with and accepted once its
// imprint state is 4.
TEST_F (TorvaneActivitySyncTest, IdentityGuardsBiteOnlyOnceTheBandHasAnIdentity)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    auto& tokens = model->getAccessTokens();
    // Only the DIN is emptied, so the error of the combined check can come from nothing else, and
    // the check of the UDI alone still passes.
    model->getWebManager().setRequestVariable ("din", "");
    model->getWebManager().setRequestVariable ("udi", "some-udi");

    const auto noDin = catchThrown ([&] { tokens.requireDinAndUdi (""); });
    EXPECT_EQ (noDin.kind, Thrown::linkora);
    EXPECT_EQ (noDin.subCode, 1);
    EXPECT_EQ (noDin.message, "DIN not set");
    EXPECT_EQ (catchThrown ([&] { tokens.requireUdi ("ctx"); }).kind, Thrown::nothing);

    model->setAttributeFromUInteger ("athlete.1.imprint-state", 4);
    EXPECT_EQ (catchThrown ([&] { tokens.requireDin ("ctx"); }).kind, Thrown::nothing);
}

//==============================================================================
/** A step of the sync that goes wrong: the band's samples must survive it. */
struct FailingStep
{
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores.
    const char* name;
    // Null leaves the band's normal answers in place.
    const char* commands;      // command answers of the band
    const char* service;       // a service that refuses the token for good, also after the refresh
    // Read only when a service is named.
    const char* fault;
    // True only for the reset, which fails during the erase, when the upload has already been
    // confirmed.
    bool expectUploaded;
};

class TorvaneNoEraseTest : public TorvaneActivitySyncTest, public ::testing::WithParamInterface<FailingStep>
{
};

TEST_P (TorvaneNoEraseTest, NothingIsErasedUntilTheServiceConfirmedTheUpload)
{
    const auto& step = GetParam();
    // The store is past any threshold: only the failure can keep it.
    Options::getInstance()->setIntOption ("tv-erase-workouts-percent", 1, OptionSource::CommandLine);
    auto* model = plugInBand (step.commands != nullptr ? json (step.commands) : Json::Value());
    ASSERT_NE (model, nullptr);
    // None of these faults has a count, so the retry after a token refresh is refused as well.
    if (step.service != nullptr)
        service().setFault (step.service, json (step.fault));

    const auto outcome = runUpload (*model);
    ASSERT_EQ (outcome.thrown.kind, Thrown::nothing) << outcome.thrown.message;
    EXPECT_EQ (outcome.uploaded, step.expectUploaded);
    EXPECT_NE (outcome.failed, step.expectUploaded);
    const auto before = used (*model);
    // With an empty store, the comparison after the erase would pass whatever happened.
    ASSERT_GT (before, 0u);

    erase (*model);
    EXPECT_EQ (used (*model), before) << "the store was erased";
    // Also catches an erase that was begun but did not change the count.
    EXPECT_FALSE (logSinceStart().contains ("Erasing Sample Store"));
}

// The first five cases spoil the sync itself, so no upload counts as confirmed; a failing
// sync-finished command is one of them. In the last case the upload succeeds, and the service then
// refuses to reset its offset.
INSTANTIATE_TEST_SUITE_P (
    FailedSteps, TorvaneNoEraseTest,
    ::testing::Values (FailingStep { "read", R"({"readWorkouts": {"result": 4}})", nullptr, nullptr, false },
                       FailingStep { "convert", R"({"convertWorkouts": {"result": 4}})", nullptr, nullptr, false },
                       FailingStep { "upload", nullptr, "sync", R"({"body": "invalid_token"})", false },
                       FailingStep { "finish", R"({"sync-finished": {"result": 4}})", nullptr, nullptr, false },
                       FailingStep { "syncParams", nullptr, "get-sync-params", R"({"body": "invalid_token"})", false },
                       FailingStep { "reset", nullptr, "reset-last-sync-offset", R"({"body": "invalid_token"})", true }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST_F (TorvaneActivitySyncTest, ResetFailureKeepsTheStoreAlsoBeforeTheBandIsAssociated)
{
    Options::getInstance()->setIntOption ("tv-erase-workouts-percent", 1, OptionSource::CommandLine);
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    // Without a confirmed upload the erase would be held back for that reason and never come to
    // the reset.
    ASSERT_TRUE (runUpload (*model).uploaded);
    model->setAttributeFromUInteger ("athlete.1.imprint-state", 5);
    service().setFault ("reset-last-sync-offset", json (R"({"body": "invalid_token"})"));
    const auto before = used (*model);

    erase (*model);
    EXPECT_EQ (used (*model), before);
    // Shows that the erase got as far as the reset and stopped there.
    EXPECT_TRUE (logSinceStart().contains ("Failed to reset LSO"));
}

/** Used samples against the capacity that puts the 25 % threshold at or just above them. */
struct ThresholdCase
{
    const char* name;
    // With 5000 used samples, 0 gives a capacity of 20000, a quarter of which is exactly 5000.
    // Adding 4 gives 20004 and a quarter of 5001, one sample more than the band holds.
    unsigned extraCapacity;   // added to four times the used samples
    bool erased;
};

class TorvaneEraseThresholdTest : public TorvaneActivitySyncTest, public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P (TorvaneEraseThresholdTest, ErasesAtTheThresholdAndNotOneSampleBelow)
{
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    ASSERT_TRUE (runUpload (*model).uploaded);
    const auto samples = used (*model);
    // The capacity is derived from the band's own count, so the case holds however many samples
    // the scenario has.
    model->setAttributeFromUInteger ("samples.storage.capacity", samples * 4 + GetParam().extraCapacity);

    erase (*model);
    EXPECT_EQ (used (*model) == 0, GetParam().erased);
    // The service's offset is reset only together with an erase.
    EXPECT_EQ (calls ("reset-last-sync-offset"), GetParam().erased ? 1 : 0);
    if (GetParam().erased)
    {
        // An erased band counts from 0 again; a service that kept the old offset would start the
        // next sync beyond the new samples.
        EXPECT_EQ (serviceDevice()["lastSyncOffset"].asUInt(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P (Threshold, TorvaneEraseThresholdTest,
                          ::testing::Values (ThresholdCase { "atThreshold", 0, true }, ThresholdCase { "oneBelow", 4, false }),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST_F (TorvaneActivitySyncTest, BandUnpluggedDuringTheReadEndsTheSyncWithoutAnUpload)
{
    // The delay keeps the read command running long enough for the band to be unplugged in the
    // middle of it.
    auto* model = plugInBand (json (R"({"readWorkouts": {"action": "readWorkouts", "delayMs": 3000}})"));
    ASSERT_NE (model, nullptr);
    // Holds on to the model, because its routine is called again after the unplugging.
    VornObjectPtr<Device> keep (model);
    bool uploaded = false, failed = false;
    const auto thrown = catchThrown ([&] {
        // Drives the routine just until the service has been asked for the sync parameters and a
        // command is running on the band, then leaves it half way.
        waitUntil ([&] {
            model->uploadWorkoutsProtoThread (uploaded, failed, {}, {});
            return calls ("get-sync-params") > 0 && model->getCommandState() == Device::stateRunning;
        }, waitMs, 5, true);
        unplug (pluggedIn[0]);
        // The same routine is carried on, not started afresh, with the band gone.
        waitUntil ([&] { return model->uploadWorkoutsProtoThread (uploaded, failed, {}, {}) == routineDone; }, waitMs, 5, true);
    });
    EXPECT_EQ (thrown.kind, Thrown::nothing) << thrown.message;
    EXPECT_FALSE (uploaded);
    EXPECT_EQ (calls ("sync"), 0);
}

TEST_F (TorvaneActivitySyncTest, SamplesFromAFileAreConvertedFromTheStartAndNeverFreeTheBandsStore)
{
    const ScopedOption saveRaw ("save-raw", "1");
    Options::getInstance()->setIntOption ("tv-erase-workouts-percent", 1, OptionSource::CommandLine);
    auto* model = plugInBand();
    ASSERT_NE (model, nullptr);
    ASSERT_TRUE (runUpload (*model).uploaded);

    // The raw read the last sync saved becomes the file a developer replays.
    const auto saved = juce::File (getSessionDirectory()).getChildFile ("workouts.bin");
    ASSERT_TRUE (saved.existsAsFile());
    ASSERT_TRUE (saved.copyFileTo (juce::File (getAppDataDirectory()).getChildFile ("replay.bin")));
    // An optional, so that the option can be ended in the middle of the test and set again with
    // another file.
    std::optional<ScopedOption> readFromFile;
    readFromFile.emplace ("read-workouts-file", "replay.bin");
    const auto samples = used (*model);

    const auto replay = runUpload (*model);
    ASSERT_EQ (replay.thrown.kind, Thrown::nothing) << replay.thrown.message;
    EXPECT_TRUE (replay.uploaded);
    EXPECT_TRUE (logSinceStart().contains ("Workout set from file: replay.bin"));
    EXPECT_EQ (calls ("get-sync-params"), 1) << "the replay asks the service nothing";
    const auto uploads = service().requests ("sync");
    ASSERT_EQ (uploads.size(), 2u);
    Json::Value document;
    ASSERT_TRUE (Json::Reader().parse (uploads[1]["body"].asString(), document));
    // The first sync moved the service's offset to the end of the store, so a conversion from
    // there would have found no samples.
    EXPECT_EQ (document["sampleCount"].asUInt(), samples) << "converted from offset 0";

    erase (*model);
    EXPECT_EQ (used (*model), samples) << "the upload covered the file, not the band";

    readFromFile.reset();
    readFromFile.emplace ("read-workouts-file", "missing.bin");
    const auto normal = runUpload (*model);
    EXPECT_TRUE (logSinceStart().contains ("unable to set workout.raw property from file: " + getAppDataDirectory() + "missing.bin"));
    EXPECT_EQ (calls ("get-sync-params"), 2) << "a file that cannot be read leaves a normal sync";
    // The service already has all the band's samples, so this sync has nothing to send, which is
    // no failure.
    EXPECT_FALSE (normal.failed);
}

//==============================================================================
struct FractionCase
{
    juce::uint32 count, used, lso;
    double expected;
};

TEST (TorvaneReadProgress, NeverDividesByZeroNorWraps)
{
    // The fraction is count over used minus lso, kept between 0 and 1: 45 of 100 - 10 gives 0.5,
    // and 200 of 100 gives 1. An lso at or past used gives 0; in unsigned arithmetic 100 -
    // 4000000000 would wrap to 294967396 and pass for a huge remainder.
    const FractionCase cases[] = {
        { 50, 100, 0, 0.5 },       { 200, 100, 0, 1.0 },  { 10, 100, 100, 0.0 },
        { 10, 100, 4000000000u, 0.0 }, { 0, 0, 0, 0.0 }, { 45, 100, 10, 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (TorvaneActivitySync::readFraction (c.count, c.used, c.lso), c.expected)
            << c.count << "/" << c.used << " from " << c.lso;
}
} // namespace Linkora::Test
