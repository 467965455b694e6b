#include "BasicDeviceModel.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "devices/AttributeKeys.h"

namespace Linkora
{
static constexpr const char* kLogSource = "DeviceModel";

BasicDeviceModel::BasicDeviceModel (VornDevice_I* pluginDevice, const char* className, const char* nameImage)
    : Device (pluginDevice), m_className (className), m_nameImage (nameImage)
{
}

juce::String BasicDeviceModel::getFirmwareVersion (const juce::String&, int index)
{
    return index < 0 ? getAttributeAsString (Keys::firmwareVersion, "-1") : juce::String ("-1");
}

int BasicDeviceModel::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    // Versions are a letter followed by a decimal number ("V1.170").
    const double left = a.substring (1).getDoubleValue(), right = b.substring (1).getDoubleValue();
    return left < right ? -1 : (left > right ? 1 : 0);
}

int BasicDeviceModel::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    dataUploaded = false;
    webFailure = false;
    return 0;
}

int BasicDeviceModel::syncProfileProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

int BasicDeviceModel::accessTokenProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

int BasicDeviceModel::restoreDefaults (bool& success)
{
    // The device's own "restoreDefaults" command, waited for to its end.
    enum { waitForRestore = 1 };
    LK_ROUTINE_BEGIN (m_restoreState);
    success = false;
    startRestoreDefaults();
    LK_ROUTINE_WAIT_UNTIL (m_restoreState, waitForRestore, ! isBusy());
    success = getCommandState() == stateDone && ! isDetached();
    LK_ROUTINE_END (m_restoreState);
}

int BasicDeviceModel::firmwareUpdateProtoThread (bool& abandoned, bool recovery)
{
    enum { waitForUpdate = 1, waitForCommandBeforeClock, waitForClock };

    LK_ROUTINE_BEGIN (m_firmwareState);
    LK_LOG (LogInfo, "Checking For Firmware Updates\n");
    m_firmwareUpdater.reset (this, recovery);
    LK_ROUTINE_CALL (m_firmwareState, waitForUpdate, m_firmwareUpdater.firmwareUpdateRoutine());
    abandoned = m_firmwareUpdater.isAbandoned();
    LK_LOG (LogDebug, "m_firmwareUpdater.aborted() = %d\n", abandoned ? 1 : 0);
    if (abandoned)
        LK_ROUTINE_EXIT (m_firmwareState);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_firmwareState, waitForCommandBeforeClock, ! isBusy(), routineCalleeRunning);
    setTimeFromHost (false);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_firmwareState, waitForClock, ! isBusy(), routineCalleeRunning);
    LK_ROUTINE_END (m_firmwareState);
}

bool BasicDeviceModel::isFirmwareRoutineFinished()
{
    return m_firmwareUpdater.getUpdateStatus() != FirmwareUpdateRoutine::requiredUpdate;
}

int BasicDeviceModel::checkWebForChangesProtoThread (const juce::String&, bool& changed)
{
    changed = false;
    return 0;
}

int BasicDeviceModel::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    restored = false;
    followUp = false;
    return 0;
}

int BasicDeviceModel::getPinProtoThread (int, bool& success, juce::String&)
{
    success = false;
    return 0;
}
} // namespace Linkora
