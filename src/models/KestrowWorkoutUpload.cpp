/*
 * Takes the runs off the watch, sends them to the service and clears the watch once that is
 * settled. uploadWorkoutsProtoThread verifies the member, then readWorkoutsProtoThread reads and
 * converts the store, hands the runs to uploadAllProtoThread and, if that reports ok, starts the
 * erase; the member's records are fetched last. All routines are resumable, so run number,
 * counters and requests live in members between calls. The erase is the step that cannot be taken
 * back: each earlier failure leaves before it, and so does a run the service did not confirm. A
 * watch that goes away ends the routines, mostly without setting `failed`.
 */
#include "KestrowWorkoutUpload.h"
#include "AcceptedUploads.h"
#include "Kestrow.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/TimeHelpers.h"
#include "core/UserInterface.h"
#include "core/WebException.h"
#include "devices/AttributeKeys.h"
#include "vorn/VornAttributeSet.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Linkora
{
static constexpr const char* kLogSource = "KestrowWorkoutUpload";

namespace
{
juce::uint32 now()
{
    return juce::Time::getMillisecondCounter();
}

// Store and file sizes can exceed an int: 3000000000 becomes 2147483647 and a negative size
// becomes 0, so later arithmetic never sees a negative count.
int clampToInt (juce::int64 value)
{
    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), value);
}

/** A decimal text times `factor`, truncated toward zero, in its low 32 bits; 0 for a value
    out of range (the cast would be undefined). */
juce::uint32 scaledDistance (const juce::String& text, double factor)
{
    // The bound of 9.0e18 lies just under the largest 64-bit signed value, about 9.22e18, so the
    // cast below stays defined. The finite test also catches a "not a number" result.
    const double value = std::trunc (text.getDoubleValue() * factor);
    if (! std::isfinite (value) || std::abs (value) >= 9.0e18)
        return 0;
    // Going through 64 bits makes the narrowing well defined: 5000000000 keeps its low 32 bits,
    // 705032704.
    return (juce::uint32) (juce::int64) value;
}
} // namespace

// Turns milliseconds of an estimated schedule (read, then convert and upload, then erase) into a
// fraction. Both estimates must be set first, which readWorkoutsProtoThread does once it knows the
// size of the store. The limit holds the bar within 0 to 1 when a step overruns its estimate.
void KestrowWorkoutUpload::setProgress (double millisecondsDone) const
{
    const double total = (double) m_readEstimate + (double) m_convertEstimate + (double) eraseBudgetMs;
    getUserInterface().setProgress (juce::jlimit (0.0, 1.0, millisecondsDone / total));
}

//==============================================================================
int KestrowWorkoutUpload::uploadWorkoutsProtoThread (bool& uploaded, bool& failed, juce::String& pin, juce::String& token)
{
    LK_ROUTINE_BEGIN (m_outerState);
    // The results are cleared on the first pass only. Later passes write through the same
    // references, so the caller must hand in the same variables until the routine is done.
    uploaded = false;
    failed = false;
    getUserInterface().setState (MainWindowState::ConnectingToInternet);
    pin = m_watch.getAttributeAsString (Keys::pin, {});
    m_verified = false;
    LK_ROUTINE_CALL (m_outerState, waitVerifyMember,
                     m_watch.getWebManager().getVerifiedUserProtoThread (m_watch.getMemberAttributes(), true, m_verified, pin));
    m_watch.notePinOutcome (m_verified);
    // Nothing has been read from the watch at this point, so a refused member costs no data.
    if (! m_verified)
    {
        LK_LOG (LogError, "uploadWorkoutsProtoThread: the member could not be verified\n");
        failed = true;
        LK_ROUTINE_EXIT (m_outerState);
    }
    // A watch that went is not reported through `failed`; the caller has to ask isDetached() to
    // tell this exit from a finished sync.
    if (m_watch.isDetached())
        LK_ROUTINE_EXIT (m_outerState);

    LK_ROUTINE_CALL (m_outerState, waitReadWorkouts, readWorkoutsProtoThread (uploaded, failed, token));
    if (failed || m_watch.isDetached())
        LK_ROUTINE_EXIT (m_outerState);

    // Comes after the upload, so the answer can take the new runs into account. Without a display
    // name the step is skipped and the watch keeps the records it has.
    if (m_watch.getUserDisplayName().isNotEmpty())
    {
        LK_LOG (LogDebug, "%s: requesting user info after workout upload\n", "Linkora::Kestrow::uploadWorkoutsProtoThread");
        LK_ROUTINE_CALL (m_outerState, waitUserRecords, userRecordsProtoThread (pin, failed));
    }
    if (! failed && ! m_watch.isDetached())
        getUserInterface().setProgress (1.0);
    LK_ROUTINE_END (m_outerState);
}

//==============================================================================
int KestrowWorkoutUpload::readWorkoutsProtoThread (bool& uploaded, bool& failed, juce::String& token)
{
    auto& watch = m_watch;
    auto& ui = getUserInterface();

    LK_ROUTINE_BEGIN (m_readState);
    // The object keeps its values from one sync to the next, so flags and counts of an earlier run
    // are cleared before anything can leave the routine.
    m_fromFile = false;
    m_workoutCount = 0;
    m_sent = 0;
    LK_ROUTINE_WAIT_UNTIL (m_readState, waitIdleBeforeRead, ! watch.isBusy());
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_readState);

    {
        const auto capacity = watch.getAttributeAsUInteger (Keys::workoutStorageCapacity, 0);
        m_usedBytes = 0;
        const auto fileName = Options::getInstance()->getStringOption ("read-workouts-file");
        if (fileName.isNotEmpty())
        {
            const juce::File file (getAppDataDirectory() + fileName);
            juce::int64 size = 0;
            // A file that cannot be loaded does not fall back to the watch: m_usedBytes stays 0
            // and m_fromFile false, so the routine ends just below as if there were no workouts.
            if (watch.setWorkoutRawFromFile (file, &size))
            {
                m_fromFile = true;
                m_usedBytes = clampToInt (size);
            }
            else
                LK_LOG (LogWarning, "unable to set workout.raw property from file: %s\n", file.getFullPathName().toRawUTF8());
        }
        else
            m_usedBytes = clampToInt (watch.getAttributeAsUInteger (Keys::workoutStorageUsed, 0));

        // Must come before the first setProgress(), which divides by a total made of these
        // estimates.
        m_readEstimate = readEstimateFor (m_usedBytes);
        m_convertEstimate = convertEstimateFor (m_usedBytes);
        LK_LOG (LogInfo, "workouts: %d bytes of %d used\n", m_usedBytes, (int) capacity);
    }

    // A loaded file goes on even when its size is 0; the conversion then decides how many workouts
    // there are.
    if (m_usedBytes <= 0 && ! m_fromFile)
    {
        LK_LOG (LogDebug, "%d workouts\n", 0);
        LK_ROUTINE_EXIT (m_readState);
    }

    ui.setState (m_usedBytes >= progressStoreBytes ? MainWindowState::UploadingWorkoutsWithProgress : MainWindowState::UploadingWorkouts);

    // With a file the raw data is already set as the workout.raw property, and reading the watch
    // would be a needless step.
    if (! m_fromFile)
    {
        {
            const auto used = watch.getAttributeAsUInteger (Keys::workoutStorageUsed, 0);
            // The time limit grows with the store: 65536 bytes give (65 + 60) * 1000 + 180000 =
            // 305000 ms. The sum is made in 64 bits because a store size near the 32-bit maximum
            // would wrap to a short limit; the cap then brings it back into 32 bits.
            const juce::uint64 limit = ((juce::uint64) used / 1000 + 60) * 1000 + 180000;
            if (! watch.startCommand ("readWorkouts", nullptr, (juce::uint32) juce::jmin (limit, (juce::uint64) 0xffffffffu)))
            {
                LK_LOG (LogError, "readWorkoutsProtoThread: the watch did not take \"readWorkouts\"\n");
                failed = true;
                LK_ROUTINE_EXIT (m_readState);
            }
        }
        // Set by hand so that each pass can show the progress while the watch is busy; the first
        // pass runs on into the entry point.
        m_readState = waitReading;
        LK_ROUTINE_ENTRY (waitReading)
        if (watch.isBusy())
        {
            // With 40000 bytes used, a count of 10000 shows a quarter of the read estimate. jmin
            // stops the share at the whole estimate if the watch counts past the used bytes.
            if (m_usedBytes > 0)
                setProgress ((double) m_readEstimate * juce::jmin (1.0, (double) watch.getProgressCount() / (double) m_usedBytes));
            return routineWaiting;
        }
        if (watch.isDetached())
            LK_ROUTINE_EXIT (m_readState);
        if (watch.hasCommandFailed())
        {
            // Whatever the plug-in still holds from an earlier read is not this store: uploading
            // it and then erasing would lose the runs that were not read.
            LK_LOG (LogError, "readWorkoutsProtoThread: \"readWorkouts\" failed; nothing is uploaded or erased\n");
            failed = true;
            LK_ROUTINE_EXIT (m_readState);
        }
    }

    // Puts the bar at the end of the reading share, also for a file, where no reading took place.
    setProgress (m_readEstimate);
    {
        auto* input = new VornPluginCommon::VornAttributeSet (VornAccess_All);
        // A negative option would turn into a huge unsigned number, so it is raised to 0.
        input->setAttributeFromUInteger ("data-interval", (unsigned int) juce::jmax (0, Options::getInstance()->getIntOption ("data-interval-seconds")),
                                         VornAccess_All);
        if (! watch.startCommand ("convertWorkouts", input, convertLimitMs))
        {
            LK_LOG (LogError, "readWorkoutsProtoThread: the watch did not take \"convertWorkouts\"\n");
            failed = true;
            LK_ROUTINE_EXIT (m_readState);
        }
    }
    LK_ROUTINE_WAIT_UNTIL (m_readState, waitConverting, ! watch.isBusy());
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_readState);
    // The workout attributes cannot be relied on after a failed conversion, so the routine leaves
    // before the count is read.
    if (watch.hasCommandFailed())
    {
        LK_LOG (LogError, "readWorkoutsProtoThread: \"convertWorkouts\" failed; nothing is uploaded or erased\n");
        failed = true;
        LK_ROUTINE_EXIT (m_readState);
    }

    {
        // Tested while still unsigned: 4294967295 cast to an int would be -1 and would pass for
        // "no workouts". The bound also limits the loops that run over the count.
        const auto count = watch.getAttributeAsUInteger (Keys::workoutCount, 0);
        if (count > (unsigned int) maxWorkouts)
        {
            LK_LOG (LogError, "readWorkoutsProtoThread: %u workouts is not believable; nothing is uploaded or erased\n", count);
            failed = true;
            LK_ROUTINE_EXIT (m_readState);
        }
        m_workoutCount = (int) count;
    }

    if (m_workoutCount > 0 && Options::getInstance()->getBoolOption ("save-raw"))
    {
        std::vector<juce::uint8> raw;
        if (getBinaryAttribute (watch, Keys::workoutRaw, raw) && ! raw.empty())
            writeDataFile (getSessionDirectory(), Keys::workoutsBin, raw.data(), clampToInt ((juce::int64) raw.size()));
        else
            LK_LOG (LogDebug, "Raw workout data not available\n");
    }

    LK_LOG (LogDebug, "%d workouts\n", m_workoutCount);
    if (m_workoutCount <= 0)
        LK_ROUTINE_EXIT (m_readState);

    // Taken before the files are written, so the time for writing counts toward the pause. The
    // pause also applies when "save-XML" is off.
    m_startTime = now();
    saveWorkoutXml();
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_readState);
    LK_ROUTINE_WAIT_UNTIL (m_readState, waitAfterSaving, now() - m_startTime >= pauseAfterSavingMs || watch.isDetached());
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_readState);

    m_innerOk = false;
    LK_ROUTINE_CALL (m_readState, waitUploading, uploadAllProtoThread (m_innerOk, token));
    // Set before the result is looked at: if two of five runs were confirmed and the third failed,
    // the caller gets both `uploaded` and `failed`.
    uploaded = m_sent > 0;
    if (! m_innerOk)
    {
        // A watch that went ends the upload without ok as well, but that is not counted as a
        // failure.
        if (! watch.isDetached())
            failed = true;
        LK_ROUTINE_EXIT (m_readState);
    }

    // The runs then stay on the watch, and the record of accepted uploads keeps the next sync from
    // sending them again.
    if (! Options::getInstance()->getBoolOption ("erase-workouts"))
        LK_ROUTINE_EXIT (m_readState);
    if (m_fromFile)
    {
        // What went up came from the file, not from the watch: its own runs were never read.
        LK_LOG (LogWarning, "workouts came from a file: the device is not erased\n");
        LK_ROUTINE_EXIT (m_readState);
    }
    LK_LOG (LogDebug, "beginning erase of workouts from device\n");
    // The same member served the pause after saving; it is set anew here because the progress
    // below measures the erase.
    m_startTime = now();
    if (! watch.startCommand ("eeprom-erase", nullptr, eraseLimitMs))
    {
        LK_LOG (LogError, "readWorkoutsProtoThread: the watch did not take \"eeprom-erase\"\n");
        failed = true;
        LK_ROUTINE_EXIT (m_readState);
    }
    m_readState = waitErasing;
    LK_ROUTINE_ENTRY (waitErasing)
    if (watch.isBusy())
    {
        // An erase has no count to show, so elapsed time stands for progress. It stops at
        // eraseBudgetMs, where the three shares add up to a full bar.
        setProgress ((double) m_readEstimate + m_convertEstimate + juce::jmin (now() - m_startTime, eraseBudgetMs));
        return routineWaiting;
    }
    if (watch.isDetached())
        LK_ROUTINE_EXIT (m_readState);
    if (watch.hasCommandFailed())
    {
        // The runs are on the service, but the watch still holds them: the next sync would
        // send them again, and the member must know the watch was not cleared.
        LK_LOG (LogError, "workouts erase failed\n");
        failed = true;
        LK_ROUTINE_EXIT (m_readState);
    }
    LK_LOG (LogDebug, "workouts erased\n");
    LK_ROUTINE_END (m_readState);
}

//==============================================================================
int KestrowWorkoutUpload::uploadAllProtoThread (bool& ok, juce::String& token)
{
    auto& watch = m_watch;
    // Stands before the routine's entry, so it runs on each resume. `ok` is therefore true only if
    // the very pass that ends the routine sets it.
    ok = false;

    LK_ROUTINE_BEGIN (m_uploadState);
    m_pin = watch.getAttributeAsString (Keys::pin, {});
    m_serial = watch.getAttributeAsString (Keys::serialNumber, {});
    m_firmware = watch.getAttributeAsString (Keys::firmwareVersion, {});
    m_uploadDemo = Options::getInstance()->getBoolOption ("upload-demo-workouts");
    m_sent = 0;
    m_unconfirmed = 0;
    {
        // A run is known by its XML text, not by its number, so the lookup does not depend on
        // where the watch lists it. Demo runs are offered too.
        juce::StringArray offered;
        for (int n = 1; n <= m_workoutCount; ++n)
            offered.add (runXml (n));
        m_acceptedRuns = std::make_unique<AcceptedUploads> (AcceptedUploads::watchRuns, m_serial, offered);
    }
    // Only whether a pin is set goes to the log, not the pin itself.
    LK_LOG (LogDebug, "uploadWorkoutsProtoThread: %d workouts; pin=%s; sn=%s, fwVer=%s is %suploading demo-workouts\n", m_workoutCount,
            m_pin.isEmpty() ? "" : "(set)", m_serial.toRawUTF8(), m_firmware.toRawUTF8(), m_uploadDemo ? "" : "not ");

    // Workout keys count from 1. m_index is a member because the upload and the yield both leave
    // this loop and come back into it.
    for (m_index = 1; m_index <= m_workoutCount; ++m_index)
    {
        if (! m_uploadDemo && watch.getAttributeAsBoolean (Keys::workoutKey ((unsigned int) m_index, ".demo").toRawUTF8(), false))
            LK_LOG (LogDebug, "tossed demo mode workout\n");
        else if (m_acceptedRuns->wasAccepted (runXml()))
        {
            // Sent by an earlier sync that did not end in an erase; the watch still holds it.
            LK_LOG (3, "workout %d already accepted by the service: not sent again\n", m_index);
        }
        else
        {
            LK_ROUTINE_CALL (m_uploadState, waitSingleUpload, uploadSingleWorkoutProtoThread (m_singleOk, m_singleConfirmed));
            // ok and confirmed steer different things. Without ok the batch stops here, and the
            // remaining runs wait for another sync; ok without confirmed only counts the run and
            // goes on with the next.
            if (! m_singleOk)
            {
                LK_LOG (LogError, "failed to upload workout %d of %d\n", m_index, m_workoutCount);
                LK_ROUTINE_EXIT (m_uploadState);
            }
            if (m_singleConfirmed)
            {
                // Noted at once, not at the end of the batch: if a later run or the closing
                // requests fail, this one is still not sent twice.
                m_acceptedRuns->recordAccepted (runXml());
                ++m_sent;
            }
            else
                ++m_unconfirmed;
        }
        // Uploads share the convert estimate: after run 2 of 4 the bar stands at the read estimate
        // plus half of the convert estimate. Skipped runs move it as well.
        setProgress ((double) m_readEstimate + (double) m_convertEstimate * m_index / m_workoutCount);
        // Gives the thread back after each run, also a skipped one, so a long list does not hold
        // up the window.
        LK_ROUTINE_YIELD (m_uploadState, waitNextWorkout, routineWaiting);
        if (watch.isDetached())
            LK_ROUTINE_EXIT (m_uploadState);
    }

    // Reached when each run was a demo or accepted earlier. It counts as ok, so an erase that did
    // not happen last time can go ahead now; the token is left as it was.
    if (m_sent == 0 && m_unconfirmed == 0)
    {
        LK_LOG (LogDebug, "no workouts uploaded\n");
        ok = true;
        LK_ROUTINE_EXIT (m_uploadState);
    }

    // Confirmed runs are closed off even if others were refused. With four confirmed and one not,
    // the service gets its sync-complete call, and the test below then leaves without ok, so the
    // erase does not start.
    if (m_sent > 0)
    {
        m_syncCompleteOk = false;
        LK_ROUTINE_CALL (m_uploadState, waitSyncComplete, watch.getWebManager().syncCompleteProtoThread (m_pin, m_syncCompleteOk));
        if (! m_syncCompleteOk)
        {
            LK_LOG (LogError, "failed synch-THREAD\n");
            LK_ROUTINE_EXIT (m_uploadState);
        }
        LK_LOG (LogDebug, "uploaded %d workouts\n", m_sent);
    }

    if (m_unconfirmed > 0)
    {
        // The service did not take these runs: they stay on the watch for the next sync.
        LK_LOG (LogError, "%d of %d workouts were not accepted by the server; the watch keeps its workouts\n", m_unconfirmed,
                m_sent + m_unconfirmed);
        LK_ROUTINE_EXIT (m_uploadState);
    }

    m_tokenOk = false;
    LK_ROUTINE_CALL (m_uploadState, waitToken, watch.getWebManager().generateTokenProtoThread (m_pin, token, m_tokenOk));
    // An empty token counts as a failure even when the call reports success. The runs are already
    // noted as accepted, so the next sync skips them and only the erase is put off.
    if (! m_tokenOk || token.isEmpty())
    {
        LK_LOG (LogError, "failed to generate token\n");
        LK_ROUTINE_EXIT (m_uploadState);
    }
    ok = true;
    LK_ROUTINE_END (m_uploadState);
}

// Sends the run at m_index. `ok` says that the service gave an answer about the run, `confirmed`
// that it keeps the run; the caller erases nothing unless each run it sent has both.
int KestrowWorkoutUpload::uploadSingleWorkoutProtoThread (bool& ok, bool& confirmed)
{
    auto& watch = m_watch;

    LK_ROUTINE_BEGIN (m_singleState);
    ok = false;
    confirmed = false;
    {
        const auto index = (unsigned int) m_index;
        const auto xmlKey = Keys::workoutKey (index, Keys::workoutXml);
        // Tests for the attribute itself, since runXml() gives an empty text both for a missing
        // and for an empty one. Leaving without ok stops the batch and with it the erase.
        if (watch.getAttributeValue (xmlKey.toRawUTF8()) == nullptr)
        {
            LK_LOG (LogError, "uploadSingleWorkoutProtoThread: workout %d has no XML\n", m_index);
            LK_ROUTINE_EXIT (m_singleState);
        }

        m_request.reset();
        m_request = watch.getWebManager().createRequest ("kestrow/sync");
        if (! m_request)
        {
            LK_LOG (LogError, "uploadSingleWorkoutProtoThread: failed to create \"kestrow/sync\" web service request\n");
            // Not reported through `ok` but thrown, and as a pointer: a handler that takes
            // WebException by value or reference does not catch it.
            throw new WebException { 0, syncServiceId, 1, 0 };
        }
        m_request->setHeader ("pin", m_pin);
        m_request->setHeader ("muid", m_serial.isEmpty() ? juce::String ("nosn") : m_serial);
        m_request->setHeader ("firmware", m_firmware);
        m_request->setHeader ("instrumentation", "1,2,3,4");
        m_request->addRunXmlPart (runXml());
        // The sensor parts are optional: a run without GPS or accelerometer data is sent with its
        // XML alone.
        std::vector<juce::uint8> bytes;
        if (getBinaryAttribute (watch, Keys::workoutKey (index, ".gps").toRawUTF8(), bytes))
            m_request->addBinaryPart (bytes.data(), bytes.size(), "rawGpsData");
        if (getBinaryAttribute (watch, Keys::workoutKey (index, ".accel").toRawUTF8(), bytes))
            m_request->addBinaryPart (bytes.data(), bytes.size(), "accelData");
        m_request->send();
    }

    // An answer that came is read even when the watch went since: the service may have kept
    // the run, and only a run noted as accepted is not sent again.
    LK_ROUTINE_WAIT_UNTIL (m_singleState, waitForAnswer,
                           (m_request && m_request->isDone()) || watch.pollWhileAttached (m_request) != PollResult::Waiting);
    // A finished request ends the wait before pollWhileAttached is asked, which may empty the
    // handle. An empty handle thus means there is no answer to read, and `ok` stays false.
    if (! m_request)
        LK_ROUTINE_EXIT (m_singleState);

    {
        const int status = m_request->getStatus();
        const bool transferFailed = m_request->hasFailed();
        const auto answer = m_request->takeResponseXml();
        // 400 and 424 are taken as the service's verdict on this run, not as a broken transfer. A
        // 500 marked as failed stops the batch; a 400 leaves the run unconfirmed and the next one
        // is tried.
        if (transferFailed && status != 400 && status != 424)
        {
            LK_LOG (LogError, "HTTP request failed\n");
            if (answer != nullptr)
                LK_LOG (LogDebug, "failed request='%s'\n", answer->getAllSubText().toRawUTF8());
        }
        else
        {
            // The run reached the service; only an activity id says that the service keeps it.
            ok = true;
            // A 200 alone is not enough. An activityId element holding "123" confirms the run; the
            // same element with only blanks, or another root element, does not.
            if (! transferFailed && status == 200 && answer != nullptr && answer->getTagName().equalsIgnoreCase ("activityId")
                && answer->getAllSubText().trim().isNotEmpty())
            {
                confirmed = true;
                LK_LOG (LogDebug, "activityID='%s'\n", answer->getAllSubText().toRawUTF8());
            }
            else
            {
                LK_LOG (LogWarning, "workout rejected by server:\n");
                logText (LogError, kLogSource, __LINE__, (m_request->getResponseTextForLog() + "\n\n").toRawUTF8());
            }
        }
    }
    releaseRequest (m_request);
    LK_ROUTINE_END (m_singleState);
}

// Gives an empty text when the run has no XML, so a caller that must tell the two apart has to
// look at the attribute itself.
juce::String KestrowWorkoutUpload::runXml (int n) const
{
    return m_watch.getAttributeAsString (Keys::workoutKey ((unsigned int) n, Keys::workoutXml).toRawUTF8(), {});
}

void KestrowWorkoutUpload::saveWorkoutXml()
{
    if (! Options::getInstance()->getBoolOption ("save-XML"))
        return;
    const auto folder = getSessionDirectory();
    std::vector<juce::uint8> bytes;
    for (int n = 1; n <= m_workoutCount; ++n)
    {
        const auto index = (unsigned int) n;
        const auto xmlKey = Keys::workoutKey (index, Keys::workoutXml);
        // Without this test a run that has no XML would leave an empty file in the folder.
        if (m_watch.getAttributeValue (xmlKey.toRawUTF8()) != nullptr)
        {
            // The byte count leaves out the closing zero, so the file holds just the text. It is
            // the UTF-8 length, which exceeds the number of characters when the text is not plain
            // ASCII.
            const auto text = m_watch.getAttributeAsString (xmlKey.toRawUTF8(), {});
            writeDataFile (folder, "workout" + juce::String (n) + ".xml", text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        }
        // The suffix serves as attribute name and file ending alike, giving workout1.gps and
        // workout1.accel. Data the run does not have is passed over.
        for (const char* suffix : { ".gps", ".accel" })
            if (getBinaryAttribute (m_watch, Keys::workoutKey (index, suffix).toRawUTF8(), bytes))
                writeDataFile (folder, "workout" + juce::String (n) + suffix, bytes.data(), clampToInt ((juce::int64) bytes.size()));
    }
}

//==============================================================================
int KestrowWorkoutUpload::userRecordsProtoThread (const juce::String& pin, bool& failed)
{
    LK_ROUTINE_BEGIN (m_recordsState);
    m_recordsRequest = m_watch.getWebManager().createRequest ("userinfo");
    if (! m_recordsRequest)
    {
        LK_LOG (LogError, "userinfo: failed to create \"userinfo\" web service request\n");
        throw new WebException { 0, userInfoServiceId, 1, 0 };
    }
    m_recordsRequest->setHeader ("pin", pin);
    m_recordsRequest->send();

    // Also ended when the watch goes: the answer would have nowhere to go.
    LK_ROUTINE_WAIT_UNTIL (m_recordsState, waitForRecords, m_watch.pollWhileAttached (m_recordsRequest) != PollResult::Waiting);
    // Left without setting `failed`: the runs were dealt with before this step.
    if (! m_recordsRequest)
        LK_ROUTINE_EXIT (m_recordsState);

    // Only a failed transfer sets `failed`; an empty or unexpected answer is logged, and the
    // records on the watch stay. `answer` is declared in the if chain and lives to its last
    // branch, so `allTime` still points into a live document while storeRecords reads it.
    if (m_recordsRequest->hasFailed())
    {
        LK_LOG (LogError, "get user info records\n");
        failed = true;
    }
    else if (const auto answer = m_recordsRequest->takeResponseXml(); answer == nullptr)
        LK_LOG (LogError, "empty response to userinfo service\n");
    else if (const auto* allTime = answer->getChildByName ("allTime"); allTime == nullptr)
    {
        LK_LOG (LogError, "userinfo service error:\n");
        logText (LogError, kLogSource, __LINE__, (m_recordsRequest->getResponseTextForLog() + "\n\n").toRawUTF8());
    }
    else
        storeRecords (*allTime);
    releaseRequest (m_recordsRequest);
    LK_ROUTINE_END (m_recordsState);
}

void KestrowWorkoutUpload::storeRecords (const juce::XmlElement& allTime)
{
    // A missing child reads as "0" and is stored like any other value: an answer without best10k
    // sets the 10k record on the watch to 0.
    const auto text = [&allTime] (const char* name) {
        const auto* child = allTime.getChildByName (name);
        return child != nullptr ? child->getAllSubText().trim() : juce::String ("0");
    };
    struct Record
    {
        const char* child;
        const char* key;
        double factor;  // 0: an integer value
        const char* logLine;
    };
    // Each logLine is used as a format with a single int argument, so a new entry needs exactly
    // one %d in it.
    static const Record records[] = {
        { "bestMile", Keys::record1Mile, 0.0, "1 mile record set to %d\n" },
        { "best1k", Keys::record1Km, 0.0, "1k record set to %d\n" },
        { "best5k", Keys::record5Km, 0.0, "5k record set to %d\n" },
        { "best10k", Keys::record10Km, 0.0, "10k record set to %d\n" },
        { "longestRun", Keys::recordLongest, 100000.0, "longest run set to %d\n" },
        { "totalDistance", Keys::recordTotalDistance, 1000.0, "total distance set to %d\n" },
    };
    for (const auto& record : records)
    {
        const auto value = text (record.child);
        // A factor of exactly 0.0 picks the plain integer reading: bestMile "412" is stored as
        // 412. Otherwise the decimal text is scaled: longestRun "12.5" becomes 1250000 and
        // totalDistance "350.75" becomes 350750.
        const auto number = record.factor == 0.0 ? (juce::uint32) value.getIntValue() : scaledDistance (value, record.factor);
        m_watch.setAttributeFromUInteger (record.key, number);
        LK_LOG (LogDebug, record.logLine, (int) number);
    }
}
} // namespace Linkora
