#pragma once

#include "AcceptedUploads.h"
#include "web/HttpRequestHandle.h"

#include <juce_core/juce_core.h>
#include <memory>

namespace Linkora
{
class Device;
class WebManager;

/**
    The upload of a shoe-sensor wrist unit's converted workouts: each workout document
    ("workout.N.xml") is posted on its own to the member service "dalrit/sync" with the
    member's PIN, then the service is told that the sync is complete and a sign-in token is
    fetched for the PIN.

    The upload succeeds only when every workout of "workout.count" had a document and the
    service accepted each of them: a unit is never erased of workouts the service has not
    confirmed. Workouts without a document are still skipped so that the others reach the
    service. A workout the service accepted is noted under the unit's serial number in the
    state store (AcceptedUploads) and not sent again while the unit still holds it.

    Message thread only; the routines are resumable (non-zero while they run, 0 when done).
*/
class DalritWorkoutUpload
{
public:
    /** Service id of "dalrit/sync" in Linkora::WebException. */
    static constexpr int serviceIdSync = 27;

    /** Wait points. */
    enum WaitPoint
    {
        waitAfterRawSave = 1,
        waitForPost,
        waitAfterMissingDocument,
        waitForSyncComplete,
        waitForToken,
        waitForAnswer
    };

    DalritWorkoutUpload (Device& device, WebManager& webManager);
    ~DalritWorkoutUpload();

    /** Posts every workout, then sync-complete and the token. `ok` is cleared on every call
        and set on the call that finishes a complete upload. */
    int uploadProtoThread (bool& ok);

    /** Posts one workout document; `posted` tells whether the service accepted it. Throws
        `new WebException {0, serviceIdSync, 1}` when the catalogue has no "dalrit/sync". */
    int postWorkoutProtoThread (const juce::String& pin, const juce::String& xml, bool& posted);

    /** With option "save-XML", writes each workout document as "workoutN.xml" into the
        session folder. */
    void saveWorkoutXmlFiles();

    /** Workouts uploaded by the last complete upload. */
    int getUploadedCount() const noexcept { return m_uploadedCount; }
    /** The sign-in token of the last complete upload. */
    const juce::String& getToken() const noexcept { return m_token; }

    /** The text of workout `number`'s document (1-based); "" when it is absent or empty. */
    juce::String getWorkoutDocument (unsigned int number) const;

private:
    int postStep (const juce::String& pin, const juce::String& xml, bool& posted);
    /** Whether a finished request carries an accepted answer (logs a refusal). */
    static bool isAccepted (HttpRequest& request);
    /** With option "save-raw", writes "workout.raw" as "workouts.bin" into the session folder. */
    void saveRawWorkouts();

    Device& m_device;
    WebManager& m_webManager;

    int m_uploadState = 0;
    unsigned int m_count = 0, m_index = 0, m_missing = 0;
    juce::String m_pin, m_document;
    bool m_posted = false, m_syncCompleted = false, m_tokenOk = false;
    juce::String m_token;
    int m_uploadedCount = 0;

    int m_postState = 0;
    HttpRequestHandle m_request;
    /** The unit's record of the workouts the service accepted: a sync that does not end in
        an erase leaves them on the unit, and the next one must not send them again. */
    std::unique_ptr<AcceptedUploads> m_accepted;

    JUCE_DECLARE_NON_COPYABLE (DalritWorkoutUpload)
};
} // namespace Linkora
