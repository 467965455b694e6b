/*
 * Runs the band's upload, activity sync and store erase as resumable routines: each one posts a
 * band command or a web request, notes its wait point, returns, and goes on from there when it is
 * called on a later tick. The upload wraps the sync and then gives the band the host's time. The
 * sync queries the store, learns the service's last offset, reads, converts and uploads the
 * samples, and closes with "sync-finished". The erase runs on its own and relies on
 * m_storeUploaded, which the sync clears at its start and sets again near its end. Values needed
 * after a wait live in members, because locals are lost on return.
 */
#include "TorvaneActivitySync.h"

#include "TorvaneAccessTokens.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/TimeHelpers.h"
#include "core/UserInterface.h"
#include "devices/Device.h"
#include "vorn/VornAttributeSet.h"
#include "web/TorvaneWebManager.h"

namespace Linkora
{
static constexpr const char* kLogSource = "TorvaneActivitySync";

namespace
{
    // The upload phase starts where the sync-params phase ends, so one value serves both. Bar
    // positions are sums of phase times in milliseconds divided by totalMs().
    constexpr double syncParamsPhaseMs = SyncProgress::syncParamsPhaseMs, uploadPhaseStartMs = syncParamsPhaseMs;
    constexpr juce::uint32 holdMs = 1000;
    constexpr juce::uint32 sampleQueryLimitMs = 60000, convertLimitMs = 45000, finishLimitMs = 3000, eraseLimitMs = 20000;
    constexpr unsigned int imprintAssociated = 10;
    constexpr size_t largestLoggedDocument = 2048;

    VornPluginCommon::VornAttributeSet* newInputSet() { return new VornPluginCommon::VornAttributeSet (VornAccess_All); }

    // Unsigned subtraction stays right when the 32-bit millisecond counter wraps: a start of
    // 0xFFFFFFF0 and a present value of 0x10 give 32.
    juce::uint32 elapsedSince (juce::uint32 start) { return juce::Time::getMillisecondCounter() - start; }
} // namespace

TorvaneActivitySync::TorvaneActivitySync (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens)
    : m_band (band), m_webManager (webManager), m_tokens (tokens), m_call (tokens)
{
}

double TorvaneActivitySync::readFraction (juce::uint32 count, juce::uint32 used, juce::uint32 lso)
{
    // A store that holds nothing past the last offset (or whose pointer went back) has
    // nothing to read: no division by zero, no wrap to a huge span.
    if (used <= lso)
        return 0.0;
    // With used 1000 and lso 600 there are 400 to read, so a count of 100 gives 0.25. A count of
    // 500 is held at 1.0.
    return juce::jlimit (0.0, 1.0, (double) count / (double) (used - lso));
}

//==============================================================================
//==============================================================================
int TorvaneActivitySync::uploadWorkoutsProtoThread (bool& uploaded, bool& failed)
{
    LK_ROUTINE_BEGIN (m_uploadState);
    // A refused preparation ends the upload before any command goes out, with both result flags
    // left as the caller passed them.
    if (! WristbandSyncSteps::prepareUpload (m_band, m_tokens))
        LK_ROUTINE_EXIT (m_uploadState);
    getUserInterface().setState (MainWindowState::ConnectingToInternet);
    // The sync only ever sets these flags to true and never clears them, so the caller has to
    // start them at false and keep them alive from tick to tick.
    LK_ROUTINE_CALL (m_uploadState, waitUploadSyncing, syncWorkoutsProtoThread (uploaded, failed));
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_uploadState, waitUploadAfterSync, ! m_band.isBusy(), routineCalleeRunning);
    // Reached whether the sync succeeded or not. The waits before and after keep the clock setting
    // from overlapping another band command.
    m_band.setTimeFromHost (false);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_uploadState, waitUploadClock, ! m_band.isBusy(), routineCalleeRunning);
    LK_ROUTINE_END (m_uploadState);
}

bool TorvaneActivitySync::commandFailed (const char* logLine, bool& failed)
{
    // This is the state of the latest command, so the check has to come before the next
    // startCommand.
    if (m_band.getCommandState() != Device::stateError)
        return false;
    LK_LOG (1, "%s", logLine);
    // Without this, getUploadedWorkouts would still answer with the count of an earlier sync.
    m_uploadedWorkouts = 0;
    failed = true;
    return true;
}

//==============================================================================
int TorvaneActivitySync::syncWorkoutsProtoThread (bool& uploaded, bool& failed)
{
    // Jumps to the saved wait point when the routine is resumed, so the resets below run once per
    // sync and not on every tick.
    LK_ROUTINE_BEGIN (m_syncState);
    // Everything of the last run goes, also when an exception ended it half way.
    m_storeUploaded = false;
    m_document = {};
    m_documentBytes = 0;
    m_answer = {};
    m_workoutCount = 0;
    m_progress.shown = 0.0;
    m_progress.readEstimateMs = m_progress.convertEstimateMs = 0;
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitSyncStart, ! m_band.isBusy(), routineCalleeRunning);
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    // The result picks the route for the whole run: with samples from a file, both the service's
    // offset and the read from the band are skipped.
    m_fromFile = WristbandSyncSteps::loadSamplesFromFile (m_band);

    getUserInterface().setStatusText ("MainWindow::connecting-to-vornnet");
    getUserInterface().setProgress (0.0);
    m_band.startCommand ("sample-query", nullptr, sampleQueryLimitMs);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitSyncStoreQuery, ! m_band.isBusy(), routineCalleeRunning);
    m_capacity = m_band.getAttributeAsUInteger ("samples.storage.capacity", 0);
    m_used = m_band.getAttributeAsUInteger ("samples.storage.used", 0);
    m_progress.shown = 0.0;
    // Samples loaded from a file are converted from offset 0: the service is not asked where
    // the last sync stopped, and nothing is read from the band.
    if (m_fromFile)
        goto storePointerCheck;

    // Throws when a band that should have an identity has no UDI in the request variables, which
    // stops the sync before the request is sent.
    m_tokens.requireUdi ("Torvane::syncWorkoutsProtoThread calling getSyncParamsProtoThread with empty udi");
    m_phaseStart = juce::Time::getMillisecondCounter();
    m_params = {};
    // m_ok and m_params are members, so a success left from the last run would otherwise be there
    // when isSuccess looks at them.
    m_ok = false;
    // The lambdas capture only this and work on members. They are built anew on each tick, yet
    // they continue the same request.
    LK_ROUTINE_CALL (m_syncState, waitSyncParams,
                     m_call.run ([this] { return m_webManager.getSyncParamsProtoThread (m_params, m_ok); },
                                         [this] { m_params = {}; }, m_params, m_ok, "Retrying Get Sync Params Request\n",
                                         [this] {
                                             // The elapsed share is held at 1, so a slow service
                                             // cannot push the bar past this phase's part.
                                             m_progress.show (juce::jlimit (0.0, 1.0, elapsedSince (m_phaseStart) / syncParamsPhaseMs)
                                                           * syncParamsPhaseMs / m_progress.totalMs());
                                         }));
    // Leaves directly and not through syncEnd, so there is no full bar and no hold. m_lso and
    // m_lsts keep their earlier values, as they are only assigned below.
    if (! WristbandWebCall::isSuccess (m_ok, m_params))
    {
        LK_LOG (1, "Error getting LSO/LSTS\n");
        failed = true;
        LK_ROUTINE_EXIT (m_syncState);
    }
    WristbandSyncSteps::takeSyncParams (m_band, m_params);
    m_lso = m_params.lastSyncOffset;
    m_lsts = m_params.lastSyncTimeStamp;

storePointerCheck:
    if (m_used == m_capacity)
    {
        LK_LOG (3, "Uploading the whole workout store, because the device indicates that an unrecoverable sample-store pointer error was detected\n");
        // Offset 0 makes the whole used span count as unread. m_lsts is not touched here.
        m_lso = 0;
    }
    {
        // The comparison keeps the unsigned difference from wrapping when the offset lies at or
        // past the used size; toRead is then just 255.
        const juce::uint32 toRead = (m_used > m_lso ? m_used - m_lso : 0) + 255;
        // The divisions are integer ones, so the estimates move in steps. With used 60000 and lso
        // 6255, toRead is 54000: reading gets (2 + 1) * 1000 = 3000 ms and converting 0 * 1000 +
        // 500 = 500 ms. The + 1 and + 500 keep both above zero for a tiny read.
        m_progress.readEstimateMs = (toRead / 27000 + 1) * 1000.0;
        m_progress.convertEstimateMs = (toRead / 100000) * 1000.0 + 500;
    }
    m_progress.show (uploadPhaseStartMs / m_progress.totalMs());
    if (! m_fromFile)
        WristbandSyncSteps::startReadWorkouts (m_band, m_lso, m_lsts);
    // The wait is written out by hand, unlike the others, because the bar has to be redrawn on
    // each tick that finds the read unfinished. Setting m_syncState makes the next call enter here
    // again.
    LK_ROUTINE_ENTRY (waitSyncReading);
    m_syncState = waitSyncReading;
    // Error and detachment end the wait as well as success; otherwise a failed read would keep the
    // routine here forever.
    if (m_band.getCommandState() != Device::stateDone && m_band.getCommandState() != Device::stateError && ! m_band.isDetached())
    {
        m_progress.show ((m_progress.readEstimateMs * readFraction (m_band.getProgressCount(), m_used, m_lso) + uploadPhaseStartMs) / m_progress.totalMs());
        return routineWaiting;
    }
    // Puts the bar at the end of the read phase even if the last progress count fell short of it.
    m_progress.show ((m_progress.readEstimateMs + uploadPhaseStartMs) / m_progress.totalMs());
    // Tested before commandFailed, so a detached band ends the sync without raising the failure
    // flag.
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    // Converting a partial or stale read would upload the wrong samples.
    if (commandFailed ("Reading the samples from the band failed\n", failed))
        goto syncEnd;
    WristbandSyncSteps::saveRawWorkouts (m_band);
    if (m_fromFile)
        LK_LOG (4, "Loading workouts from file, overriding LSO, setting to 0!\n");
    m_band.startCommand ("convertWorkouts", WristbandSyncSteps::newConvertInput (m_band, m_fromFile ? 0 : m_lso, m_lsts),
                         convertLimitMs);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitSyncConverting, ! m_band.isBusy(), routineCalleeRunning);
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    if (commandFailed ("Converting the samples failed\n", failed))
        goto syncEnd;
    // A missing count reads as 0 and is treated as no new activity, not as a failure.
    m_workoutCount = (int) m_band.getAttributeAsUInteger ("workout.count", 0);
    LK_LOG (4, "%d workouts\n", m_workoutCount);
    if (m_workoutCount < 1)
    {
        // Samples can be there without making up a workout. With used 900 and lso 800 the store
        // stays unconfirmed and cannot be erased; with 800 and 800 it counts as covered.
        LK_LOG (3, "No new activity on device\n");
        m_uploadedWorkouts = 0;
        // The service's offset already covers the whole store: nothing on it is unconfirmed.
        m_storeUploaded = ! m_fromFile && m_used <= m_lso;
        goto syncEnd;
    }
    m_phaseStart = juce::Time::getMillisecondCounter();
    WristbandSyncSteps::saveWorkoutJsonFiles (m_band);
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    {
        // One document goes up whatever m_workoutCount says; the count serves only the log and
        // getUploadedWorkouts.
        auto value = m_band.getAttributeValue ("workout.1.json");
        if (value == nullptr)
        {
            LK_LOG (1, "workout count > 0 but workout.1.json property is NULL\n");
            goto syncEnd;
        }
        // The one copy of the document this sync holds: the web call shares its text for
        // as long as the upload waits instead of copying it on every tick.
        m_document = juce::String::fromUTF8 (static_cast<const char*> (value->getData()), (int) value->getSize());
        m_documentBytes = value->getSize();
    }
    getUserInterface().setState (MainWindowState::UploadingWorkoutsWithProgress);
    LK_LOG (4, "Activity JSON Length = %d\n", (int) m_documentBytes);
    // The limit itself is excluded: 2047 bytes are logged in full, while 2048 bytes leave only the
    // size in the log.
    if (m_documentBytes < largestLoggedDocument)
        LK_LOG (4, "Sync Request: \n%s\n", m_document.toRawUTF8());
    else
        LK_LOG (4, "Workout too big (%d) to log.\n", (int) m_documentBytes);
    // Restarts the clock that the progress lambda below measures from.
    m_phaseStart = juce::Time::getMillisecondCounter();
    m_answer = {};
    m_ok = false;
    LK_ROUTINE_CALL (m_syncState, waitSyncUploading,
                     m_call.run ([this] { return m_webManager.syncActivityProtoThread (m_document, m_answer, m_ok); },
                                         [this] { m_answer = {}; }, m_answer, m_ok, "Retrying Sync Request Request\n",
                                         [this] {
                                             // The conversion estimate serves as the expected
                                             // length of the upload, and the floor of 1 rules out
                                             // a division by zero. With an estimate of 500 ms the
                                             // phase is half done after 250 ms, and from 500 ms on
                                             // the bar stands still until the answer comes.
                                             const double u = juce::jmax (1.0, m_progress.convertEstimateMs);
                                             m_progress.show ((m_progress.convertEstimateMs * juce::jlimit (0.0, 1.0, elapsedSince (m_phaseStart) / u)
                                                            + m_progress.readEstimateMs + uploadPhaseStartMs)
                                                           / m_progress.totalMs());
                                         }));
    // The call is over whatever its outcome, so the text, which can be large, is released before
    // the result is looked at.
    m_document = {};
    m_documentBytes = 0;
    // On failure "sync-finished" is not sent and m_storeUploaded stays false, so the erase leaves
    // the samples alone.
    if (! WristbandWebCall::isSuccess (m_ok, m_answer))
    {
        m_uploadedWorkouts = 0;
        failed = true;
        goto syncEnd;
    }
    m_band.setAttributeFromString ("athlete.1.deviceGroupConfigId", m_answer.deviceGroupConfigId);
    // Counted once the service has accepted the document. The number therefore stands even if the
    // band then fails to take "sync-finished" and failed is raised.
    m_uploadedWorkouts = m_workoutCount;
    LK_LOG (3, "uploaded %d workouts\n", m_uploadedWorkouts);
    {
        auto* input = newInputSet();
        // The offset and time stamp are the ones this sync worked from; nothing has changed them
        // since the read began.
        input->setAttributeFromUInteger ("lso", m_lso, VornAccess_All);
        // Dividing before narrowing matters: 1700000000000 becomes 1700000000, which fits 32 bits,
        // whereas narrowing first would cut off the high bits.
        input->setAttributeFromUInteger ("lsts", (juce::uint32) ((juce::uint64) m_lsts / 1000), VornAccess_All);
        LK_LOG (4, "Sending SYNC-FINISHED command, lso=%d, lsts=%d\n", (int) m_lso, (int) (juce::uint32) ((juce::uint64) m_lsts / 1000));
        m_band.startCommand ("sync-finished", input, finishLimitMs);
    }
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitSyncFinishing, ! m_band.isBusy(), routineCalleeRunning);
    // Only a band that took the finishing command counts as uploaded: otherwise its store
    // pointer has not moved and its samples must stay.
    if (m_band.getCommandState() == Device::stateDone && ! m_band.isDetached())
    {
        uploaded = true;
        // What went up came from a file, not from the band: its own store stays unconfirmed.
        m_storeUploaded = ! m_fromFile;
    }
    else
    {
        // The service already has the activities here, but m_storeUploaded stays false, so the
        // erase still refuses.
        LK_LOG (1, "The band did not take the end of the sync\n");
        failed = true;
    }

syncEnd:
    // Successful syncs, failed reads, conversions and uploads, and syncs without new activity all
    // meet here. Detached bands and a failed sync-params request have left earlier.
    m_progress.shown = 1.0;
    getUserInterface().setProgress (1.0);
    m_phaseStart = juce::Time::getMillisecondCounter();
    // Keeps the full bar on screen for a second before the routine ends. m_phaseStart is reused as
    // the start of the hold.
    LK_ROUTINE_WAIT_UNTIL (m_syncState, waitSyncHold, elapsedSince (m_phaseStart) >= holdMs);
    LK_ROUTINE_END (m_syncState);
}

//==============================================================================
int TorvaneActivitySync::eraseWorkoutsProtoThread()
{
    LK_ROUTINE_BEGIN (m_eraseState);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_eraseState, waitEraseStart, ! m_band.isBusy(), routineCalleeRunning);
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_eraseState);
    // The store is queried afresh into the erase's own members, so the decision does not rest on
    // the figures of the last sync.
    m_band.startCommand ("sample-query", nullptr, sampleQueryLimitMs);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_eraseState, waitEraseStoreQuery, ! m_band.isBusy(), routineCalleeRunning);
    {
        m_eraseCapacity = m_band.getAttributeAsUInteger ("samples.storage.capacity", 0);
        m_eraseUsed = m_band.getAttributeAsUInteger ("samples.storage.used", 0);
        const auto percent = (juce::uint32) Options::getInstance()->getIntOption ("tv-erase-workouts-percent");
        // With 80 percent and a capacity of 100000 the threshold is 80000: a used size of 79999
        // leaves the store alone, 80000 goes on.
        m_threshold = percent * m_eraseCapacity / 100;
        LK_LOG (3, "%s: capacity = %d, used = %d, erase-threshold = %d%%, threshold capacity = %d \n",
                "Linkora::Torvane::eraseWorkoutsProtoThread", (int) m_eraseCapacity, (int) m_eraseUsed, (int) percent,
                (int) m_threshold);
    }
    // Tested after the query, so the log shows the store's figures even when erasing is switched
    // off.
    if (! Options::getInstance()->getBoolOption ("erase-workouts") || m_eraseUsed < m_threshold)
        LK_ROUTINE_EXIT (m_eraseState);
    if (! m_storeUploaded)
    {
        LK_LOG (2, "Not erasing the sample store: no confirmed upload covers it\n");
        LK_ROUTINE_EXIT (m_eraseState);
    }
    LK_LOG (3, "Sample store erase necessary, resetting LSO and LSTS if band is associated with website.\n");
    m_resetOutcome = {};
    m_resetOk = false;
    // The service's offset is reset before the store is erased, never the other way round. No
    // progress lambda is given, so the bar does not move during this request.
    LK_ROUTINE_CALL (m_eraseState, waitEraseReset,
                     m_call.run ([this] { return m_webManager.resetLastSyncOffsetProtoThread (m_resetOutcome, m_resetOk); },
                                         [this] { m_resetOutcome = {}; }, m_resetOutcome, m_resetOk,
                                         "Retrying Reset Last-Sync-Offset Request\n", nullptr));
    // A refused reset leaves the service pointing into the store: erasing it then would
    // desynchronise the offsets, whether or not the band is associated yet.
    if (! WristbandWebCall::isSuccess (m_resetOk, m_resetOutcome))
    {
        // The imprint state only adds a log line; the erase is given up in either case.
        if (m_band.getAttributeAsUInteger ("athlete.1.imprint-state", 0) < imprintAssociated)
            LK_LOG (3, "The band is not yet associated with a web account; its store stays until the service confirms the reset.\n");
        LK_LOG (2, "Failed to reset LSO\n");
        LK_ROUTINE_EXIT (m_eraseState);
    }
    LK_LOG (3, "Erasing Sample Store\n");
    getUserInterface().setStatusText ("MainWindow::updating-data-storage");
    getUserInterface().setProgress (0.0);
    m_phaseStart = juce::Time::getMillisecondCounter();
    m_band.startCommand ("eeprom-erase", nullptr, eraseLimitMs);
    // Written out by hand for the same reason as the read wait in the sync: the bar is redrawn on
    // each waiting tick.
    LK_ROUTINE_ENTRY (waitErasing);
    m_eraseState = waitErasing;
    if (m_band.getCommandState() != Device::stateDone && m_band.getCommandState() != Device::stateError && ! m_band.isDetached())
    {
        getUserInterface().setProgress (m_band.getCommandState() == Device::stateRunning ? m_band.getProgressFraction() : 1.0);
        return routineWaiting;
    }
    // The confirmed upload covered the store as it was before. Clearing the flag after an error or
    // detachment too means that another erase needs a new confirmed sync.
    m_storeUploaded = false;
    LK_ROUTINE_END (m_eraseState);
}
} // namespace Linkora
