/*
 * Carries a band's stored activity to the web service and the service's daily totals back to the
 * band. The outer routine prepares the band, runs the sync, sets the band's clock and, when no
 * metrics have arrived yet, fetches them. The sync asks the service for the last offset and time
 * stamp, reads and converts the samples from there, then sends sessions and activities one by one,
 * moving the band's token only past accepted activities. The routines are re-entered until they
 * finish, so whatever has to outlive a wait is kept in members.
 */
#include "OstrelActivitySync.h"

#include "AcceptedUploads.h"

#include "TorvaneAccessTokens.h"
#include "core/LinkoraException.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "core/TimeHelpers.h"
#include "core/UserInterface.h"
#include "devices/Device.h"
#include "vorn/VornAttributeSet.h"
#include "web/TorvaneWebManager.h"

#include <cstring>

namespace Linkora
{
static constexpr const char* kLogSource = "OstrelActivitySync";

namespace
{
constexpr double syncParamsPhaseMs = SyncProgress::syncParamsPhaseMs;
constexpr juce::uint32 holdMs = 1000;
constexpr juce::uint32 sampleQueryLimitMs = 60000, convertLimitMs = 45000;
constexpr juce::uint32 bytesPerUploadSecond = 100000, msPerDocument = 3000;
constexpr juce::uint64 dayMs = 86400000;
constexpr int checksumErrorCode = 80, checksumErrorSubCode = 5;

// The unsigned subtraction stays right when the millisecond counter wraps: a start of 4294967000
// and a present value of 704 give 1000.
juce::uint32 elapsedSince (juce::uint32 start) { return juce::Time::getMillisecondCounter() - start; }

juce::uint32 uploadEstimateMs (const OstrelActivitySync::DocumentList& list)
{
    // Transfer time at 100000 bytes a second plus 3 seconds for each document: two documents of
    // 200000 bytes together give 2000 + 6000 = 8000 ms.
    return list.byteTotal * 1000 / bytesPerUploadSecond + (juce::uint32) list.entries.size() * msPerDocument;
}

/** The band's local time in seconds: each clock attribute 0 when absent. */
juce::int64 bandLocalSeconds (const Device& band)
{
    // The GMT offset is subtracted, so it counts seconds west of Greenwich: time 100000 with
    // offset 18000 and a daylight offset of 3600 gives 85600.
    return (juce::int64) band.getAttributeAsUInteger ("device.clock.time", 0) - band.getAttributeAsSInteger ("device.clock.gmtOffset", 0)
           + band.getAttributeAsSInteger ("device.clock.dstOffset", 0);
}
} // namespace

using namespace WristbandSyncSteps;

OstrelActivitySync::Metrics OstrelActivitySync::Metrics::fromSyncAnswer (const SyncAnswer& answer)
{
    // The values are given by position, so a change to the order of the fields in Metrics has to
    // be followed here and in fromDailySummary.
    return { answer.startTime, answer.totalSteps, answer.totalCalories, answer.totalKinex, answer.totalStars, answer.recentStarTime,
             answer.totalLifetimeKinex };
}

OstrelActivitySync::Metrics OstrelActivitySync::Metrics::fromDailySummary (const DailySummary& summary)
{
    return { summary.startDate, summary.steps, summary.calories, summary.totalKinex, summary.stars, summary.recentStarTime,
             summary.lifetimeKinex };
}

OstrelActivitySync::OstrelActivitySync (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, bool& currentMetricsRead)
    : m_band (band), m_webManager (webManager), m_tokens (tokens), m_currentMetricsRead (currentMetricsRead), m_call (tokens)
{
}

//==============================================================================
void OstrelActivitySync::appendWorkoutDocument (DocumentList& list, VornAttributeValue_I* value, juce::uint32 token)
{
    if (value == nullptr)
        return;
    const auto* data = value->getData();
    const auto size = value->getSize();
    list.byteTotal += size;
    // strnlen stops at the first zero byte or at the value's size, whichever comes first, so the
    // data need not be terminated.
    list.entries.push_back ({ juce::String::fromUTF8 (data, (int) strnlen (data, size)), token });
}

void OstrelActivitySync::clearWorkoutDocuments (DocumentList& list)
{
    list.entries.clear();
    list.byteTotal = 0;
}

juce::StringArray OstrelActivitySync::textsOf (const DocumentList& list)
{
    juce::StringArray texts;
    for (const auto& entry : list.entries)
        texts.add (entry.text);
    return texts;
}

// Moves the band's mark of how far the service has got. A token comes through here only after its
// activity was accepted, now or in an earlier sync.
void OstrelActivitySync::passToken (juce::uint32 token)
{
    LK_LOG (3, "setting last sync token %u\n", (unsigned) token);
    m_band.setAttributeFromUInteger ("device.last-sync-token", token);
}

juce::String OstrelActivitySync::formatSummaryDate (const std::tm& day)
{
    // 5 March 2024 gives "050324": tm_mon counts from 0 and tm_year from 1900, and the remainder
    // leaves two digits of the year.
    return juce::String::formatted ("%02d%02d%02d", day.tm_mday, day.tm_mon + 1, (day.tm_year + 1900) % 100);
}

std::tm OstrelActivitySync::getDeviceLocalTm() const
{
    // The band's local time taken as UTC calendar fields: its own day, whatever the host's zone.
    const auto fields = gmTime ((std::time_t) bandLocalSeconds (m_band));
    return fields ? *fields : std::tm {};
}

//==============================================================================
void OstrelActivitySync::showUploadProgress()
{
    // At least 1 ms, so that an empty estimate cannot lead to a division by zero.
    const double u = juce::jmax (1.0, m_progress.convertEstimateMs);
    const double f = juce::jlimit (0.0, 1.0, elapsedSince (m_phaseStart) / u);
    // The upload's part of the bar follows the clock and not the documents: with an estimate of
    // 8000 ms, 2000 ms after the start, f is 0.25 and 2000 ms are added to the phases already
    // done. A slower upload holds at the end of its part, since f stops at 1.
    m_progress.show ((m_progress.convertEstimateMs * f + m_progress.readEstimateMs + syncParamsPhaseMs) / m_progress.totalMs());
}

bool OstrelActivitySync::commandFailed (const char* logLine, bool& failed)
{
    // Only the error state counts as a failure; `failed` is raised here but not cleared, so an
    // earlier failure stands.
    if (m_band.getCommandState() != Device::stateError)
        return false;
    LK_LOG (1, "%s", logLine);
    failed = true;
    return true;
}

void OstrelActivitySync::readConvertedDocuments()
{
    const auto workouts = m_band.getAttributeAsUInteger ("workout.count", 0);
    const auto sessions = m_band.getAttributeAsUInteger ("sessions.count", 0);
    LK_LOG (4, "%d workouts\n", (int) workouts);
    LK_LOG (4, "%d sessions\n", (int) sessions);
    clearWorkoutDocuments (m_activities);
    clearWorkoutDocuments (m_sessions);
    // Each activity keeps its own offset: a document the plug-in left out must not shift the
    // tokens of the ones after it.
    for (juce::uint32 n = 1; n <= workouts; ++n)
    {
        const auto key = "workout." + juce::String (n);
        auto value = m_band.getAttributeValue ((key + ".json").toRawUTF8());
        appendWorkoutDocument (m_activities, value.get(), m_band.getAttributeAsUInteger ((key + ".lso").toRawUTF8(), 0));
    }
    for (juce::uint32 n = 1; n <= sessions; ++n)
    {
        auto value = m_band.getAttributeValue (("session." + juce::String (n) + ".json").toRawUTF8());
        appendWorkoutDocument (m_sessions, value.get(), 0);
    }
}

//==============================================================================
int OstrelActivitySync::uploadWorkoutsProtoThread (bool& uploaded, bool& failed)
{
    LK_ROUTINE_BEGIN (m_uploadState);
    // When the preparation fails nothing is sent, and this routine leaves both result flags as the
    // caller set them.
    if (! prepareUpload (m_band, m_tokens))
        LK_ROUTINE_EXIT (m_uploadState);
    getUserInterface().setState (MainWindowState::ConnectingToInternet);
    LK_ROUTINE_CALL (m_uploadState, waitUploadSyncing, syncWorkoutsProtoThread (uploaded, failed));
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_uploadState, waitUploadAfterSync, ! m_band.isBusy(), routineCalleeRunning);
    m_band.setTimeFromHost (false);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_uploadState, waitUploadClock, ! m_band.isBusy(), routineCalleeRunning);
    // The service's metrics are fetched until one set has reached the band, and never after a
    // failed sync.
    if (m_currentMetricsRead || failed)
        LK_ROUTINE_EXIT (m_uploadState);
    // Cleared before the call, so that a result left from an earlier run is not mistaken for a new
    // one.
    m_metricsOk = false;
    LK_ROUTINE_CALL (m_uploadState, waitUploadMetrics, getCurrentMetricsProtoThread (m_metrics, m_metricsOk));
    if (m_metricsOk)
    {
        LK_LOG (3, "Setting current metrics from request for current metrics after no-WO-sync\n");
        setCurrentMetrics (m_metrics);
    }
    LK_ROUTINE_END (m_uploadState);
}

//==============================================================================
int OstrelActivitySync::syncWorkoutsProtoThread (bool& uploaded, bool& failed)
{
    LK_ROUTINE_BEGIN (m_syncState);
    // Everything of the last run goes, also when an exception ended it half way.
    m_activityOk = m_sessionOk = false;
    m_progress.convertEstimateMs = 0;
    m_uploadedWorkouts = 0;
    m_checksumErrors = 0;
    m_progress.shown = 0.0;
    clearWorkoutDocuments (m_activities);
    clearWorkoutDocuments (m_sessions);
    // The index is a member because the upload loops are left and re-entered at their waits; a
    // local would lose its place.
    m_index = m_documentTotal = 0;
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitSyncStart, ! m_band.isBusy(), routineCalleeRunning);
    // A detached band ends the run at once, without the closing hold and without touching either
    // result flag.
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);

    getUserInterface().setStatusText ("MainWindow::connecting-to-vornnet");
    getUserInterface().setProgress (0.0);
    m_band.startCommand ("sample-query", nullptr, sampleQueryLimitMs);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitSyncStoreQuery, ! m_band.isBusy(), routineCalleeRunning);

    m_tokens.requireUdi ("syncWorkoutsProtoThread calling getSyncParamsProtoThread with empty udi");
    // Start of the first progress phase. It is set again before the uploads and for the closing
    // hold, because each of them measures its time from it.
    m_phaseStart = juce::Time::getMillisecondCounter();
    m_params = {};
    m_ok = false;
    LK_ROUTINE_CALL (m_syncState, waitSyncParams,
                     m_call.run ([this] { return m_webManager.getSyncParamsProtoThread (m_params, m_ok); }, [this] { m_params = {}; },
                                 m_params, m_ok, "Retrying Get Sync Params Request\n", [this] {
                                     m_progress.show (juce::jlimit (0.0, 1.0, elapsedSince (m_phaseStart) / syncParamsPhaseMs)
                                                   * syncParamsPhaseMs / m_progress.totalMs());
                                 }));
    // Without an offset and a time stamp from the service there is no known place to read from, so
    // the sync ends before the samples are read.
    if (! WristbandWebCall::isSuccess (m_ok, m_params))
    {
        LK_LOG (1, "Error getting LSO/LSTS\n");
        failed = true;
        LK_ROUTINE_EXIT (m_syncState);
    }
    takeSyncParams (m_band, m_params);
    // Kept for both the read and the conversion, which have to start from the same point.
    m_lso = m_params.lastSyncOffset;
    m_lsts = m_params.lastSyncTimeStamp;
    m_progress.show (syncParamsPhaseMs / m_progress.totalMs());

    // Reset before the read, so that the count taken afterwards belongs to this read alone.
    m_band.setAttributeFromUInteger ("workout.crc-error-count", 0);
    startReadWorkouts (m_band, m_lso, m_lsts);
    LK_ROUTINE_WAIT_UNTIL (m_syncState, waitSyncReading, ! m_band.isBusy());
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    if (commandFailed ("Reading the samples from the band failed\n", failed))
        goto syncEnd;
    m_checksumErrors = (juce::uint16) (m_band.getAttributeAsUInteger ("workout.crc-error-count", 0) & 0xffff);
    if (m_checksumErrors != 0)
    {
        // Damaged samples are neither converted nor sent, and the token stays: the failure is
        // reported after the hold, and the band keeps its data for a later read.
        LK_LOG (1, "%d checksum errors reading the band's samples: nothing is uploaded\n", (int) m_checksumErrors);
        failed = true;
        goto syncEnd;
    }
    saveRawWorkouts (m_band);
    {
        // The enclosing block keeps these locals away from the gotos to syncEnd: C++ does not let
        // a jump pass an initialisation into the scope of its variable.
        auto* input = newConvertInput (m_band, m_lso, m_lsts);
        const auto local = localTime (std::time (nullptr));
        // A negative tm_isdst means unknown and counts as no daylight time, as does a failed
        // conversion.
        const bool dst = local && local->tm_isdst > 0;
        input->setAttributeFromSInteger ("linkora.time.tzoffset", getTimezoneOffset(), VornAccess_All);
        input->setAttributeFromSInteger ("linkora.time.dstoffset", dst ? 3600 : 0, VornAccess_All);
        input->setAttributeFromBoolean ("linkora.time.isdst", dst, VornAccess_All);
        input->setAttributeFromText ("convert.serial", m_band.getAttributeAsString ("device.serialNumber").toRawUTF8(), VornAccess_All);
        m_band.startCommand ("convertWorkouts", input, convertLimitMs);
    }
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitSyncConverting, ! m_band.isBusy(), routineCalleeRunning);
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    if (commandFailed ("Converting the samples failed\n", failed))
        goto syncEnd;
    readConvertedDocuments();
    // Added only now, when the sizes are known, so the total behind the bar grows by the expected
    // time of the upload.
    m_progress.convertEstimateMs += uploadEstimateMs (m_activities);
    m_progress.convertEstimateMs += uploadEstimateMs (m_sessions);
    m_progress.show ((m_progress.readEstimateMs + syncParamsPhaseMs) / m_progress.totalMs());
    LK_LOG (4, "upload step=0\n");
    m_documentTotal = m_activities.entries.size() + m_sessions.entries.size();
    // An empty store is no failure: neither flag is set, and the outer routine may still fetch the
    // metrics.
    if (m_documentTotal == 0)
    {
        LK_LOG (3, "No new activity on device\n");
        goto syncEnd;
    }
    m_phaseStart = juce::Time::getMillisecondCounter();
    saveWorkoutJsonFiles (m_band);
    if (m_band.isDetached())
        LK_ROUTINE_EXIT (m_syncState);
    getUserInterface().setState (MainWindowState::UploadingWorkoutsWithProgress);

    // Sessions go first: they move no token, so a session the service refuses ends the sync
    // while the band still offers everything again. Each counts only once it was accepted,
    // and is noted at once: the band offers it again until an activity's token passes it.
    m_sessionOk = true;
    m_acceptedSessions = std::make_unique<AcceptedUploads> (AcceptedUploads::secondBandSessions, m_band.getSerialNumber(),
                                                            textsOf (m_sessions));
    for (m_index = 0; m_index < m_sessions.entries.size(); ++m_index)
    {
        if (m_acceptedSessions->wasAccepted (m_sessions.entries[m_index].text))
        {
            LK_LOG (3, "session %u already accepted by the service: not sent again\n", (unsigned) m_index + 1);
            continue;
        }
        LK_LOG (4, "Syncing session %u JSON, length = %d\n", (unsigned) m_index + 1, m_sessions.entries[m_index].text.length());
        m_sessionOutcome = {};
        m_ok = false;
        LK_ROUTINE_CALL (m_syncState, waitSyncUploadingSession,
                         m_call.run ([this] { return m_webManager.createSessionProtoThread (m_sessions.entries[m_index].text, m_sessionOutcome, m_ok); },
                                     [this] { m_sessionOutcome = {}; }, m_sessionOutcome, m_ok, "Retrying Create Session Request\n",
                                     [this] { showUploadProgress(); }));
        if (! WristbandWebCall::isSuccess (m_ok, m_sessionOutcome))
        {
            LK_LOG (1, "session %u was not accepted: the band keeps its token\n", (unsigned) m_index + 1);
            m_sessionOk = false;
            break;
        }
        // Reached only after a confirmed answer, so a refused session is not noted and can be sent
        // again by a later sync.
        m_acceptedSessions->recordAccepted (m_sessions.entries[m_index].text);
    }

    // Activities, in the band's order: the token follows each accepted one, and the first
    // one not accepted ends the sync so that the token never passes it. Each acceptance is
    // noted in the state store first: a band that never took its token (the pass ended on
    // the service's answer) offers the activity again, and the record keeps it from going
    // up twice.
    m_activityOk = m_sessionOk;
    m_acceptedActivities = std::make_unique<AcceptedUploads> (AcceptedUploads::secondBandActivities, m_band.getSerialNumber(),
                                                              textsOf (m_activities));
    for (m_index = 0; m_activityOk && m_index < m_activities.entries.size(); ++m_index)
    {
        if (m_acceptedActivities->wasAccepted (m_activities.entries[m_index].text))
        {
            LK_LOG (3, "activity %u already accepted by the service: not sent again\n", (unsigned) m_index + 1);
            // The token still has to move for a skipped activity, or the band would go on offering
            // it. The activity is not added to the count of uploaded workouts.
            passToken (m_activities.entries[m_index].token);
            continue;
        }
        LK_LOG (4, "Syncing activity %u JSON, length = %d\n", (unsigned) m_index + 1, m_activities.entries[m_index].text.length());
        m_answer = {};
        m_ok = false;
        LK_ROUTINE_CALL (m_syncState, waitSyncUploadingActivity,
                         m_call.run ([this] { return m_webManager.syncActivityProtoThread (m_activities.entries[m_index].text, m_answer, m_ok); },
                                     [this] { m_answer = {}; }, m_answer, m_ok, "Retrying Sync Request Request\n",
                                     [this] { showUploadProgress(); }));
        // With tokens 100, 200 and 300 and the second activity refused, the band is left at 100:
        // neither 200 nor 300 is written, though the third was never tried.
        if (! WristbandWebCall::isSuccess (m_ok, m_answer))
        {
            LK_LOG (1, "activity %u was not accepted: its token and those after it stay on the band\n", (unsigned) m_index + 1);
            m_activityOk = false;
            break;
        }
        m_acceptedActivities->recordAccepted (m_activities.entries[m_index].text);
        passToken (m_activities.entries[m_index].token);
        // Metrics in an answer also set m_currentMetricsRead, which spares the separate fetch
        // after the sync.
        if (m_answer.hasMetrics)
        {
            LK_LOG (3, "Setting current metrics from WO sync response\n");
            setCurrentMetrics (Metrics::fromSyncAnswer (m_answer));
        }
        m_band.setAttributeFromString ("athlete.1.deviceGroupConfigId", m_answer.deviceGroupConfigId);
        ++m_uploadedWorkouts;
        LK_LOG (3, "uploaded %d workouts\n", m_uploadedWorkouts);
    }

    // One refusal fails the whole sync. If two of three activities went up, the count is put back
    // to 0, while the tokens of those two stay passed and their records stay.
    if (m_activityOk && m_sessionOk)
        uploaded = true;
    else
    {
        m_uploadedWorkouts = 0;
        failed = true;
        LK_LOG (1, "workout or sessions upload failed\n");
    }

syncEnd:
    // Success, failed commands and an empty store all come through here; the full bar is held for
    // holdMs, one second, before the routine finishes.
    m_progress.shown = 1.0;
    getUserInterface().setProgress (1.0);
    m_phaseStart = juce::Time::getMillisecondCounter();
    LK_ROUTINE_WAIT_UNTIL (m_syncState, waitSyncHold, elapsedSince (m_phaseStart) >= holdMs);
    if (m_checksumErrors != 0)
    {
        // The throw leaves the routine without reaching its end, so the state is put back by hand
        // and the next call starts from the top.
        m_syncState = 0;
        throw new LinkoraException (checksumErrorCode, checksumErrorSubCode, "CRC error reading metrics data");
    }
    LK_ROUTINE_END (m_syncState);
}

//==============================================================================
int OstrelActivitySync::getCurrentMetricsProtoThread (Metrics& metrics, bool& ok)
{
    LK_ROUTINE_BEGIN (m_metricsState);
    // The day is the band's own, so near midnight a host in another zone still asks for the day
    // the band is counting.
    m_summaryDate = formatSummaryDate (getDeviceLocalTm());
    m_summary = {};
    m_summaryOk = false;
    LK_ROUTINE_CALL (m_metricsState, waitMetricsSummary, m_webManager.getDailySummaryProtoThread (m_summaryDate, m_summary, m_summaryOk));
    ok = m_summaryOk;
    if (m_summaryOk)
        metrics = Metrics::fromDailySummary (m_summary);
    LK_ROUTINE_END (m_metricsState);
}

void OstrelActivitySync::setCurrentMetrics (const Metrics& metrics)
{
    struct Counter
    {
        const char* key;
        juce::uint32 wanted;
        juce::uint32 onBand;
    };
    Counter counters[] = {
        { "athlete.1.steps", metrics.steps, 0 },
        { "athlete.1.calories", metrics.calories, 0 },
        { "athlete.1.kinex", metrics.kinex, 0 },
        { "athlete.1.lifetime-kinex", metrics.lifetimeKinex, 0 },
    };
    // The band's own counts are read first, because a counter is only ever raised: with 5000 steps
    // from the service, 4200 on the band becomes 5000 and 5300 stays.
    for (auto& c : counters)
        c.onBand = m_band.getAttributeAsUInteger (c.key, 0);

    // Metrics of a day the band has left behind would overwrite its new day's counts.
    const auto localMs = bandLocalSeconds (m_band) * 1000;
    // dayStartMs plus 86400000 is where the next day begins; from there on no counter is written,
    // though the values are still logged.
    if (localMs < (juce::int64) (metrics.dayStartMs + dayMs))
        for (auto& c : counters)
            if (c.wanted > c.onBand && m_band.setAttributeFromUInteger (c.key, c.wanted))
                c.onBand = c.wanted;

    // Set even when no counter needed raising, so that the outer routine does not fetch the
    // metrics again.
    m_currentMetricsRead = true;
    LK_LOG (3, "Current metric data: steps=%u(%u), calories=%u(%u), kinex=%u(%u), lifetime kinex=%u(%u), stars=%u(na)\n",
            counters[0].wanted, counters[0].onBand, counters[1].wanted, counters[1].onBand, counters[2].wanted, counters[2].onBand,
            counters[3].wanted, counters[3].onBand, metrics.stars);
}
} // namespace Linkora
