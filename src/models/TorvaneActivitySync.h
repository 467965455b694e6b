#pragma once

#include "WristbandSyncSteps.h"
#include "WristbandWebCall.h"
#include "web/TorvaneWebRecords.h"

#include <juce_core/juce_core.h>

namespace Linkora
{
class Device;
class TorvaneAccessTokens;
class TorvaneWebManager;

/**
    Moves the first-generation band's minute samples to the member web service and frees
    the band's sample store once it is getting full: the upload entry, the activity sync
    and the erase of the band model. Message thread only; the routines post commands to the
    band's device thread and web requests to the web manager and poll them on later ticks.

    The store is erased only after the service has confirmed an upload that covers it (the
    upload and the band's "sync-finished" both succeeded in this process), so a failed read,
    conversion or upload never loses samples.
*/
class TorvaneActivitySync
{
public:
    TorvaneActivitySync (Device& band, TorvaneWebManager& webManager, TorvaneAccessTokens& tokens);

    /** The band's upload operation: 4 while it runs, 0 when finished. */
    int uploadWorkoutsProtoThread (bool& uploaded, bool& failed);
    /** One activity sync: 4 while it waits, 2 while it shows read progress or holds the bar. */
    int syncWorkoutsProtoThread (bool& uploaded, bool& failed);
    /** The band's erase operation: 4 while it waits, 2 while the erase runs, 0 when finished. */
    int eraseWorkoutsProtoThread();

    /** Whether one of the routines is part way through (its commands must not be interleaved). */
    bool isRunning() const noexcept { return m_uploadState != 0 || m_syncState != 0 || m_eraseState != 0; }
    /** How many activities the last sync uploaded. */
    int getUploadedWorkouts() const noexcept { return m_uploadedWorkouts; }
    /** The read progress count as a fraction of the samples to read, 0..1 (no samples: 0). */
    static double readFraction (juce::uint32 count, juce::uint32 used, juce::uint32 lso);

    enum WaitPoint
    {
        waitUploadSyncing = 10,
        waitUploadAfterSync = 20,
        waitUploadClock = 30,
        waitSyncStart = 110,
        waitSyncStoreQuery = 120,
        waitSyncParams = 130,
        waitSyncReading = 160,
        waitSyncConverting = 170,
        waitSyncUploading = 180,
        waitSyncFinishing = 210,
        waitSyncHold = 220,
        waitEraseStart = 310,
        waitEraseStoreQuery = 320,
        waitEraseReset = 330,
        waitErasing = 360
    };

private:
    /** True (logged, failure flagged) when the band's last command ended in an error. */
    bool commandFailed (const char* logLine, bool& failed);

    Device& m_band;
    TorvaneWebManager& m_webManager;
    TorvaneAccessTokens& m_tokens;

    WristbandWebCall m_call;
    int m_uploadState = 0, m_syncState = 0, m_eraseState = 0;

    // Values that survive between ticks of one sync run.
    juce::uint32 m_capacity = 0, m_used = 0;
    SyncParams m_params;
    juce::uint32 m_lso = 0;       // kept from run to run; only a successful answer changes it
    juce::int64 m_lsts = 0;
    bool m_ok = false;
    bool m_fromFile = false;  // this run's samples came from "read-workouts-file"
    juce::uint32 m_phaseStart = 0;
    int m_workoutCount = 0;
    juce::String m_document;
    size_t m_documentBytes = 0;  // as the band gave it, its terminating zero included
    SyncAnswer m_answer;
    SyncProgress m_progress;
    int m_uploadedWorkouts = 0;

    // Whether an upload that the service confirmed covers the band's store as it is now.
    bool m_storeUploaded = false;

    // Erase.
    juce::uint32 m_eraseCapacity = 0, m_eraseUsed = 0, m_threshold = 0;
    WebCallOutcome m_resetOutcome;
    bool m_resetOk = false;

    JUCE_DECLARE_NON_COPYABLE (TorvaneActivitySync)
};
} // namespace Linkora
