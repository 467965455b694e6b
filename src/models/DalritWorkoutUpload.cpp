/*
 * Sends a unit's converted workouts to the member service one at a time, then reports the sync as
 * complete and fetches a token for the PIN. uploadProtoThread drives this across many calls, so
 * the workout index, the document in flight and the results of the inner routines sit in members.
 * Each document goes through postWorkoutProtoThread, which wraps postStep and turns unexpected
 * exceptions into a refusal. A document is noted in AcceptedUploads as soon as it is accepted, and
 * a later sync skips it. The two save functions write copies to the session folder and have no say
 * in the upload's result.
 */
#include "DalritWorkoutUpload.h"
#include "AcceptedUploads.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/TimeHelpers.h"
#include "core/WebException.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "web/WebManager.h"
#include "web/WebPolling.h"

#include <vector>

namespace Linkora
{
static constexpr const char* kLogSource = "Dalrit";

DalritWorkoutUpload::DalritWorkoutUpload (Device& device, WebManager& webManager) : m_device (device), m_webManager (webManager)
{
}

DalritWorkoutUpload::~DalritWorkoutUpload() = default;

juce::String DalritWorkoutUpload::getWorkoutDocument (unsigned int number) const
{
    // Builds the attribute name from the 1-based number: 3 gives "workout.3.xml".
    const auto key = "workout." + juce::String (number) + ".xml";
    const auto value = m_device.getAttributeValue (key.toRawUTF8());
    return value != nullptr ? Device::textOfValue (value.get()) : juce::String();
}

//==============================================================================
int DalritWorkoutUpload::uploadProtoThread (bool& ok)
{
    ok = false;
    LK_ROUTINE_BEGIN (m_uploadState);
    saveRawWorkouts();
    LK_ROUTINE_YIELD (m_uploadState, waitAfterRawSave, routineWaiting);

    // With a count of 0 the loop below does nothing, but the sync is still reported complete and a
    // token is still fetched.
    m_count = m_device.getAttributeAsUInteger (Keys::workoutCount, 0);
    m_pin = m_device.getAttributeAsString (Keys::pin, {});
    m_missing = 0;
    if (m_count > Device::maxShoeSensorWorkouts)
    {
        LK_LOG (LogError, "workout count %u is not believable: nothing uploaded\n", m_count);
        LK_ROUTINE_EXIT (m_uploadState);
    }

    {
        // The documents of all workouts, empty ones included, are handed over before the first
        // post. The braces end the list before the next wait point, because locals do not outlive
        // a return.
        juce::StringArray offered;
        for (unsigned int n = 1; n <= m_count; ++n)
            offered.add (getWorkoutDocument (n));
        m_accepted = std::make_unique<AcceptedUploads> (AcceptedUploads::wristUnitWorkouts, m_device.getSerialNumber(), offered);
    }

    for (m_index = 0; m_index < m_count; ++m_index)
    {
        // Held in a member because the post takes it by reference and runs over several calls.
        // Index 0 reads document number 1.
        m_document = getWorkoutDocument (m_index + 1);
        if (m_document.isNotEmpty() && m_accepted->wasAccepted (m_document))
        {
            // Sent by an earlier sync that did not end in an erase; the unit still holds it.
            LK_LOG (3, "workout %u already accepted by the service: not sent again\n", m_index + 1);
            m_document.clear();
            continue;
        }
        if (m_document.isEmpty())
        {
            // The others still go; the unit keeps every workout until all have gone.
            LK_LOG (LogError, "workout %u of %u has no document\n", m_index, m_count);
            ++m_missing;
            LK_ROUTINE_YIELD (m_uploadState, waitAfterMissingDocument, routineWaiting);
            continue;
        }
        LK_ROUTINE_CALL (m_uploadState, waitForPost, postWorkoutProtoThread (m_pin, m_document, m_posted));
        // One refusal stops the upload, and the workouts after it are not tried. Those accepted
        // before it are already recorded, so the next sync starts with the refused one.
        if (! m_posted)
        {
            m_document.clear();
            LK_LOG (LogError, "failed to upload workout %u of %u\n", m_index, m_count);
            LK_ROUTINE_EXIT (m_uploadState);
        }
        // Recorded at once and not after the loop, so that a failure at a later workout does not
        // lose the note. It needs the text, so it comes before the clear.
        m_accepted->recordAccepted (m_document);
        m_document.clear();
    }
    // With three workouts and no document for the second, the first and third have been posted by
    // now and m_missing is 1. The routine then ends without reporting the sync complete, and ok
    // stays false.
    if (m_missing > 0)
    {
        LK_LOG (LogError, "%u of %u workouts had no document: the workouts stay on the device\n", m_missing, m_count);
        LK_ROUTINE_EXIT (m_uploadState);
    }

    LK_ROUTINE_CALL (m_uploadState, waitForSyncComplete, m_webManager.syncCompleteProtoThread (m_pin, m_syncCompleted));
    if (! m_syncCompleted)
    {
        LK_LOG (LogError, "failed synch-THREAD\n");
        LK_ROUTINE_EXIT (m_uploadState);
    }
    // Takes the whole count, workouts skipped as already accepted included: five workouts with two
    // skipped give 5.
    m_uploadedCount = (int) m_count;
    LK_LOG (LogDebug, "uploaded %d workouts\n", m_uploadedCount);

    // Emptied first, because the check below goes by the token's text and an older token would
    // pass for a new one.
    m_token.clear();
    LK_ROUTINE_CALL (m_uploadState, waitForToken, m_webManager.generateTokenProtoThread (m_pin, m_token, m_tokenOk));
    m_pin.clear();
    if (m_token.isEmpty())
    {
        LK_LOG (LogError, "failed to generate token\n");
        LK_ROUTINE_EXIT (m_uploadState);
    }
    ok = true;
    LK_ROUTINE_END (m_uploadState);
}

//==============================================================================
int DalritWorkoutUpload::postWorkoutProtoThread (const juce::String& pin, const juce::String& xml, bool& posted)
{
    try
    {
        return postStep (pin, xml, posted);
    }
    catch (WebException*)
    {
        // Passed on to the caller, unlike the exceptions caught below.
        throw;
    }
    catch (...)
    {
        // Anything else ends this post as not posted; the upload then stops.
        LK_LOG (LogError, "uploadWorkoutProtoThread: the \"dalrit/sync\" request failed unexpectedly\n");
        posted = false;
        // Dropping the request and setting the state to 0 belong together: the next post must
        // begin anew and not resume at a wait for a request that is gone.
        m_request.reset();
        m_postState = 0;
        return routineDone;
    }
}

int DalritWorkoutUpload::postStep (const juce::String& pin, const juce::String& xml, bool& posted)
{
    // Declared ahead of the resume point. It need not survive a return, since the wait condition
    // assigns it again on each call.
    PollResult poll = PollResult::Waiting;
    LK_ROUTINE_BEGIN (m_postState);
    posted = false;
    m_request = m_webManager.createRequest ("dalrit/sync");
    if (! m_request)
    {
        LK_LOG (LogError, "uploadWorkoutProtoThread: failed to create \"dalrit/sync\" web service request\n");
        throw new WebException { 0, serviceIdSync, 1 };
    }
    m_request->setHeader ("pin", pin);
    m_request->setPayload (xml);
    m_request->send();

    LK_ROUTINE_WAIT_UNTIL (m_postState, waitForAnswer, (poll = pollRequest (m_request)) != PollResult::Waiting);
    if (poll == PollResult::Abandoned)
    {
        posted = false;
        LK_ROUTINE_EXIT (m_postState);
    }
    // The answer is read out of the request, so the verdict has to come before the release.
    posted = isAccepted (*m_request);
    releaseRequest (m_request);
    LK_ROUTINE_END (m_postState);
}

bool DalritWorkoutUpload::isAccepted (HttpRequest& request)
{
    // An answer counts as accepted when it has a body, the request did not fail and its "status"
    // text begins with "success" in either case. A body that is not XML gives an empty status and
    // is refused.
    if (request.getResponseSize() <= 0)
    {
        LK_LOG (LogError, "upload failed: empty response (HTTP %d)\n", request.getStatus());
        return false;
    }
    const auto answer = request.takeResponseXml();
    const auto status = answer != nullptr ? answer->getChildElementAllSubText ("status", {}).trim() : juce::String();
    if (! request.hasFailed() && status.startsWithIgnoreCase ("success"))
        return true;
    // The answer itself only at debug level: the service may echo what it was sent.
    LK_LOG (LogError, "upload failed:\nHTTP %d, status '%s'\n", request.getStatus(), status.substring (0, 40).toRawUTF8());
    LK_LOG (LogDebug, "%s\n", request.getResponseTextForLog().toRawUTF8());
    return false;
}

//==============================================================================
void DalritWorkoutUpload::saveRawWorkouts()
{
    if (! Options::getInstance()->getBoolOption ("save-raw"))
        return;
    std::vector<juce::uint8> bytes;
    if (! getBinaryAttribute (m_device, Keys::workoutRaw, bytes))
    {
        LK_LOG (LogDebug, "Raw workout data not available\n");
        // Raw data that cannot be had is no error; the upload goes on without the copy.
        return;
    }
    if (! writeDataFile (getSessionDirectory(), Keys::workoutsBin, bytes.data(), (int) bytes.size()))
        LK_LOG (LogWarning, "unable to write %s\n", Keys::workoutsBin);
}

void DalritWorkoutUpload::saveWorkoutXmlFiles()
{
    if (! Options::getInstance()->getBoolOption ("save-XML"))
        return;
    // Caps a larger count at the limit, where the upload refuses it outright.
    const auto count = juce::jmin (m_device.getAttributeAsUInteger (Keys::workoutCount, 0), Device::maxShoeSensorWorkouts);
    for (unsigned int n = 1; n <= count; ++n)
    {
        const auto text = getWorkoutDocument (n);
        // The file number follows the workout number, so a workout without text leaves a gap:
        // workout1.xml may be followed by workout3.xml.
        if (text.isEmpty())
            continue;
        const auto name = "workout" + juce::String (n) + ".xml";
        if (! writeDataFile (getSessionDirectory(), name, text.toRawUTF8(), (int) text.getNumBytesAsUTF8()))
            LK_LOG (LogWarning, "unable to write %s\n", name.toRawUTF8());
    }
}
} // namespace Linkora
