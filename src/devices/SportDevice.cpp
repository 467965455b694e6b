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
    m_failedChecks.endWait();  // a new start (a new device, a reset) is not held back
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
    return m_checksEnabled && now() - m_lastCheckTime >= checkIntervalMs && ! m_failedChecks.isWaiting (now());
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
    if (pin.isEmpty())
    {
        m_failedChecks.noteFailure (now());
        LK_LOG (LogInfo, "%s: no PIN: next web check in %u seconds", "Linkora::SportDevice::checkWebForChangesProtoThread",
                m_failedChecks.getDelayMs() / 1000);
    }
    else
        m_failedChecks.noteSuccess();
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

int SportDevice::rebuildDesktopDataProtoThread()
{
    // No desktop data is derived from these devices: nothing to rebuild, and nothing to wait for.
    return routineDone;
}
} // namespace Linkora
