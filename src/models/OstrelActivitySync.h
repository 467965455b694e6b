#pragma once

#include "AcceptedUploads.h"
#include "WristbandSyncSteps.h"
#include "WristbandWebCall.h"
#include "vorn/VornPlugin.h"
#include "web/TorvaneWebRecords.h"

#include <juce_core/juce_core.h>
#include <ctime>
#include <memory>
#include <vector>

namespace Linkora
{
class Device;

class TorvaneAccessTokens;
class TorvaneWebManager;

/**
    The second-generation band's activity sync: the plug-in turns the samples it read into
    several activity documents and several session documents; each activity goes up by
    itself and, once the service has accepted it, moves the band's last-sync token to that
    activity's own offset. Sessions go to their own service, before the activities, since
    they move no token; a session or activity the service accepted is noted per band in the
    state store (AcceptedUploads) and not sent again; an activity found there moves the token
    past it as its upload would have. The band's step, calorie and Kinex counters are
    then brought up to the service's current metrics.

    The token only ever follows accepted activities in order: the first document the service
    does not accept ends the sync, so nothing after it is taken for delivered and the band
    offers it again next time. A read with checksum errors uploads nothing and moves no
    token. The band's store is never erased by the program.

    Message thread only; the routines post commands to the band's device thread and web
    requests to the web manager and poll them on later ticks.
*/
class OstrelActivitySync
{
public:
    /** The service's current metrics of the band's day. */
    struct Metrics
    {
        juce::uint64 dayStartMs = 0;
        juce::uint32 steps = 0, calories = 0, kinex = 0, stars = 0;
        juce::int64 latestStarTime = 0;
        juce::uint32 lifetimeKinex = 0;

        static Metrics fromSyncAnswer (const SyncAnswer& answer);
        static Metrics fromDailySummary (const DailySummary& summary);
    };

    /** Documents the plug-in converted, each with the band's token that belongs to it. */
    struct DocumentList
    {
        struct Entry
        {
            juce::String text;
            juce::uint32 token = 0;
        };
        juce::uint32 byteTotal = 0;
        std::vector<Entry> entries;
    };

    /** `currentMetricsRead` is the band's flag: set once metrics were written to it. */
    OstrelActivitySync (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens, bool& currentMetricsRead);

    /** The band's upload operation: 4 while it runs, 0 when finished. */
    int uploadWorkoutsProtoThread (bool& uploaded, bool& failed);
    /** One activity sync: 4 while it waits, 2 while it shows read progress or holds the bar.
        Throws LinkoraException (80, 5) after the hold when the read had checksum errors. */
    int syncWorkoutsProtoThread (bool& uploaded, bool& failed);
    /** The service's metrics of the band's local day (daily summary); `ok` once they came. */
    int getCurrentMetricsProtoThread (Metrics& metrics, bool& ok);
    /** Raises the band's counters to the metrics while they are of the band's own day;
        never lowers one. */
    void setCurrentMetrics (const Metrics& metrics);

    /** Whether metrics have reached the band during this object's life. */
    bool haveCurrentMetrics() const noexcept { return m_currentMetricsRead; }
    /** How many activities the last sync delivered. */
    int getUploadedWorkouts() const noexcept { return m_uploadedWorkouts; }
    /** Whether any of this object's routines is part way through. */
    bool isRunning() const noexcept { return m_uploadState != 0 || m_syncState != 0 || m_metricsState != 0; }

    /** Appends the value's text (up to its first zero byte) with its token; none: nothing. */
    static void appendWorkoutDocument (DocumentList& list, VornAttributeValue_I* value, juce::uint32 token);
    static void clearWorkoutDocuments (DocumentList& list);
    /** The documents' texts, in order. */
    static juce::StringArray textsOf (const DocumentList& list);
    /** Day, month and two-digit year, two digits each: 5 March 2014 gives "050314". */
    static juce::String formatSummaryDate (const std::tm& day);
    /** The band's local time ("device.clock.time" - gmtOffset + dstOffset) as calendar fields. */
    std::tm getDeviceLocalTm() const;

    enum WaitPoint
    {
        waitUploadSyncing = 10,
        waitUploadAfterSync = 20,
        waitUploadClock = 30,
        waitUploadMetrics = 40,
        waitSyncStart = 110,
        waitSyncStoreQuery = 120,
        waitSyncParams = 130,
        waitSyncReading = 160,
        waitSyncConverting = 170,
        waitSyncUploadingActivity = 180,
        waitSyncUploadingSession = 200,
        waitSyncHold = 220,
        waitMetricsSummary = 510
    };

private:
    bool commandFailed (const char* logLine, bool& failed);
    void readConvertedDocuments();
    void showUploadProgress();
    /** Writes the band's last-sync token: what lies up to it is not offered again. */
    void passToken (juce::uint32 token);

    Device& m_band;
    TorvaneWebManager& m_webManager;
    TorvaneAccessTokens& m_tokens;
    bool& m_currentMetricsRead;

    WristbandWebCall m_call;
    int m_uploadState = 0, m_syncState = 0, m_metricsState = 0;

    // Values that survive between ticks of one sync run.
    SyncParams m_params;
    juce::uint32 m_lso = 0;
    juce::int64 m_lsts = 0;
    bool m_ok = false;
    bool m_activityOk = false, m_sessionOk = false;
    juce::uint32 m_phaseStart = 0;
    juce::uint16 m_checksumErrors = 0;
    DocumentList m_activities, m_sessions;
    /** The band's records of the sessions and activities the service accepted, read and
        written by this sync. */
    std::unique_ptr<AcceptedUploads> m_acceptedSessions, m_acceptedActivities;
    size_t m_index = 0, m_documentTotal = 0;
    SyncAnswer m_answer;
    WebCallOutcome m_sessionOutcome;
    SyncProgress m_progress;
    int m_uploadedWorkouts = 0;

    // Metrics.
    Metrics m_metrics;
    bool m_metricsOk = false;
    juce::String m_summaryDate;
    DailySummary m_summary;
    bool m_summaryOk = false;

    JUCE_DECLARE_NON_COPYABLE (OstrelActivitySync)
};
} // namespace Linkora
