#pragma once

#include "AcceptedUploads.h"
#include "web/HttpRequestHandle.h"

#include <juce_core/juce_core.h>
#include <memory>

namespace Linkora
{
class Kestrow;

/**
    Moves the runs stored on the GPS watch to the member web service: verifies the member's
    PIN, has the watch read and convert its store, uploads each run with its GPS and
    accelerometer data to "kestrow/sync", tells the service the sync is complete, fetches a
    one-time token, erases the watch and fetches the member's records onto it.

    The watch is erased only when every run it held was confirmed by the service: a run that
    the service refused, or answered without an activity id, stays on the watch and fails the
    upload, as does a failed read or conversion. A run the service confirmed is noted under
    the watch's serial number in the state store (AcceptedUploads) and not sent again while
    the watch still holds it.

    Held by value inside its Kestrow; each routine keeps its state here and answers 0 when
    done, non-zero while it runs (2 at its own waits, 4 while a routine it calls runs).
    Message thread only.
*/
class KestrowWorkoutUpload
{
public:
    /** Wait points (the routines' state words). */
    enum WaitPoint
    {
        waitVerifyMember = 110,
        waitReadWorkouts = 120,
        waitUserRecords = 130,
        waitIdleBeforeRead = 210,
        waitReading = 220,
        waitConverting = 230,
        waitAfterSaving = 240,
        waitUploading = 250,
        waitErasing = 260,
        waitSingleUpload = 310,
        waitNextWorkout = 320,
        waitSyncComplete = 330,
        waitToken = 340,
        waitForAnswer = 410,
        waitForRecords = 510
    };

    /** The part of the progress bar after the upload: the erase. */
    static constexpr juce::uint32 eraseBudgetMs = 12000;
    static constexpr juce::uint32 eraseLimitMs = 20000;
    static constexpr juce::uint32 convertLimitMs = 45000;
    static constexpr juce::uint32 pauseAfterSavingMs = 1000;
    /** Used bytes from which the progress bar is shown. */
    static constexpr int progressStoreBytes = 1000;
    /** A "workout.count" above this is not believed (a misreported count would hold the
        message thread reading absent keys, and nothing could be erased safely). */
    static constexpr int maxWorkouts = 1000;

    /** Service ids of the failures thrown when a request cannot be made. */
    static constexpr int syncServiceId = 28;
    static constexpr int userInfoServiceId = 29;

    explicit KestrowWorkoutUpload (Kestrow& watch) : m_watch (watch) {}

    /** The device base's upload operation. On return 0: `failed` when the member could not be
        verified or any run did not reach the service; `uploaded` when at least one did. */
    int uploadWorkoutsProtoThread (bool& uploaded, bool& failed, juce::String& pin, juce::String& token);
    /** Read, convert, save, upload and erase. */
    int readWorkoutsProtoThread (bool& uploaded, bool& failed, juce::String& token);
    /** Uploads every converted run; `ok` stays false until every run was confirmed. */
    int uploadAllProtoThread (bool& ok, juce::String& token);
    /** Uploads the run of the current index; `ok` false when it did not reach the service,
        `confirmed` when the service answered it with an activity id. */
    int uploadSingleWorkoutProtoThread (bool& ok, bool& confirmed);
    /** The member's all-time records onto the watch; `failed` when the request failed. */
    int userRecordsProtoThread (const juce::String& pin, bool& failed);
    /** Copies the converted runs to the session folder (option "save-XML"). */
    void saveWorkoutXml();

    /** The time estimates of a store of `usedBytes`, in milliseconds. */
    static juce::uint32 readEstimateFor (int usedBytes) { return (juce::uint32) (usedBytes / 27000 + 1) * 1000; }
    static juce::uint32 convertEstimateFor (int usedBytes) { return (juce::uint32) (usedBytes / 100000) * 1000 + 500; }

    /** Runs sent and confirmed in the last upload. */
    int getSentCount() const noexcept { return m_sent; }

private:
    void setProgress (double millisecondsDone) const;
    /** The document of run `n` (1 on), the current index's by default. */
    juce::String runXml (int n) const;
    juce::String runXml() const { return runXml (m_index); }
    /** The records of the answer's "allTime" element onto the watch. */
    void storeRecords (const juce::XmlElement& allTime);

    Kestrow& m_watch;

    int m_outerState = 0, m_readState = 0, m_uploadState = 0, m_singleState = 0, m_recordsState = 0;

    juce::uint32 m_readEstimate = 0, m_convertEstimate = 0;
    int m_usedBytes = 0;
    bool m_fromFile = false;
    int m_workoutCount = 0;
    juce::uint32 m_startTime = 0;
    bool m_verified = false;
    bool m_innerOk = false;

    int m_index = 0, m_sent = 0, m_unconfirmed = 0;
    juce::String m_pin, m_serial, m_firmware;
    bool m_uploadDemo = false;
    bool m_singleOk = false, m_singleConfirmed = false, m_syncCompleteOk = false, m_tokenOk = false;
    HttpRequestHandle m_request, m_recordsRequest;
    /** The watch's record of the runs the service accepted: a sync that does not end in an
        erase leaves them on the watch, and the next one must not send them again. */
    std::unique_ptr<AcceptedUploads> m_acceptedRuns;

    JUCE_DECLARE_NON_COPYABLE (KestrowWorkoutUpload)
};
} // namespace Linkora
