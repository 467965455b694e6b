#include "SportDevice.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"

namespace Linkora
{
static constexpr const char* kLogSource = "SportDevice";

SportDevice::SportDevice (VornDevice_I* pluginDevice) : Device (pluginDevice)
{
}

void SportDevice::scheduleWebCheck()
{
    m_checksEnabled = true;
    m_singleCheck = true;
    m_lastCheckTime = now() - checkIntervalMs;  // due at once (the difference is unsigned)
}

void SportDevice::startWebChecks()
{
    m_checksEnabled = true;
    m_singleCheck = false;
    // A wait after a failed PIN request goes on: a new device starts without one, and the
    // pass that starts the checks may just have met a service answering nonsense.
    m_lastCheckTime = now() - checkIntervalMs;
    LK_LOG (LogDebug, "Starting SportDevice web checks");
}

void SportDevice::stopWebChecks()
{
    m_checksEnabled = false;
    m_singleCheck = false;
    LK_LOG (LogDebug, "Stopping SportDevice web checks");
}

bool SportDevice::isWebCheckDue()
{
    // Unsigned difference: right across the counter's wrap-around.
    return m_checksEnabled && now() - m_lastCheckTime >= checkIntervalMs && ! m_failedPins.isWaiting (now());
}

void SportDevice::configureNextWebCheck()
{
    if (m_checksEnabled && ! m_singleCheck && getUserDisplayName().isEmpty())
    {
        LK_LOG (LogDebug, "%s: next web check in 2 seconds", "Linkora::SportDevice::configureNextWebCheck");
        return;
    }
    m_checksEnabled = false;
    m_singleCheck = false;
    LK_LOG (LogDebug, "No more webchecks configured");
}

int SportDevice::checkWebForChangesProtoThread (juce::String& pin, bool& changed)
{
    enum
    {
        waitForPin = 1,
        waitForUserRecords = 2
    };
    static int state = 0;
    static juce::String nameBeforeCheck;
    // The records routine reports a failed request here; the check goes on regardless: the
    // records are fetched again after the next workout upload.
    static bool userRecordsFailed = false;

    LK_ROUTINE_BEGIN (state);
    nameBeforeCheck = getUserDisplayName();
    LK_ROUTINE_CALL (state, waitForPin, getPinProtoThread (1, changed, pin));
    if (nameBeforeCheck.isEmpty() && getUserDisplayName().isNotEmpty())
    {
        // The user has just linked the device to an account: fetch the records in this run.
        LK_LOG (LogDebug, "%s: requesting user info", "Linkora::SportDevice::checkWebForChangesProtoThread");
        userRecordsFailed = false;
        LK_ROUTINE_CALL (state, waitForUserRecords, userRecordsProtoThread (pin, userRecordsFailed));
    }
    m_lastCheckTime = now();
    LK_ROUTINE_END (state);
}

int SportDevice::getPinProtoThread (int which, bool& success, juce::String& pin)
{
    if (! m_pinRequestRunning)
    {
        if (m_failedPins.isWaiting (now()))
        {
            success = false;
            LK_LOG (LogInfo, "no PIN request: the last one got no PIN, the next waits %u seconds from then\n",
                    m_failedPins.getDelayMs() / 1000);
            return routineDone;
        }
        m_pinRequestRunning = true;
    }
    int answer = routineDone;
    try
    {
        answer = requestPinProtoThread (which, success, pin);
    }
    catch (...)
    {
        // What throws goes to the controller, whose own wait covers it.
        m_pinRequestRunning = false;
        throw;
    }
    if (answer != routineDone)
        return answer;
    m_pinRequestRunning = false;
    notePinOutcome (success);
    return routineDone;
}

void SportDevice::notePinOutcome (bool gotPin)
{
    if (gotPin)
    {
        m_failedPins.noteSuccess();
        return;
    }
    m_failedPins.noteFailure (now());
    LK_LOG (LogInfo, "%s: no PIN: next PIN request and web check in %u seconds\n", "Linkora::SportDevice::notePinOutcome",
            m_failedPins.getDelayMs() / 1000);
}

int SportDevice::rebuildDesktopDataProtoThread()
{
    // No desktop data is derived from these devices: nothing to rebuild, and nothing to wait for.
    return routineDone;
}
} // namespace Linkora
