/*
 * Supplies default behaviour for device models, as a template over their base class. Uploading,
 * profile sync, access token and escape hatch do nothing here: they clear their result flags and
 * return 0 at once. Restoring defaults and updating firmware are resumable routines, called
 * repeatedly until they end, with their position held in a member between calls.
 */
#include "BasicDeviceModel.h"
#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/VornLocale.h"
#include "devices/DeviceConfigQueries.h"
#include "core/ResumableRoutine.h"
#include "devices/AttributeKeys.h"

namespace Linkora
{
static constexpr const char* kLogSource = "DeviceModel";

template <class DeviceBase>
ModelDefaults<DeviceBase>::ModelDefaults (VornDevice_I* pluginDevice, const char* className, const char* nameImage)
    : DeviceBase (pluginDevice), m_className (className), m_nameImage (nameImage)
{
}

template <class DeviceBase>
juce::String ModelDefaults<DeviceBase>::getEscapeHatchDescription() const
{
    juce::String name;
    if (ConfigFile::exists())
    {
        // The configuration's look-up takes the device as it is; it changes nothing on it.
        const DeviceConfigQueries queries (const_cast<ModelDefaults*> (this));
        name = ConfigFile::getInstance()->getProperName (queries, VornLocale::getLocaleName());
    }
    // Without a configuration the name stays empty. The replacement follows translation because
    // the text with its %s is the look-up key.
    return translate ("AlertBox::factory-reset-cannot-be-undone device: %s").replace ("%s", name);
}

template <class DeviceBase>
juce::String ModelDefaults<DeviceBase>::getFirmwareVersion (const juce::String&, int index)
{
    return index < 0 ? this->getAttributeAsString (Keys::firmwareVersion, "-1") : juce::String ("-1");
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    // Versions are a letter followed by a decimal number ("V1.170").
    const double left = a.substring (1).getDoubleValue(), right = b.substring (1).getDoubleValue();
    // Compared as decimals, not part by part: "V1.170" reads as 1.17, so it equals "V1.17" and is
    // lower than "V1.9".
    return left < right ? -1 : (left > right ? 1 : 0);
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    dataUploaded = false;
    webFailure = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::syncProfileProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::accessTokenProtoThread (bool& webFailure)
{
    webFailure = false;
    return 0;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::restoreDefaults (bool& success)
{
    // The device's own "restoreDefaults" command, waited for to its end.
    enum { waitForRestore = 1 };
    LK_ROUTINE_BEGIN (m_restoreState);
    success = false;
    this->startRestoreDefaults();
    LK_ROUTINE_WAIT_UNTIL (m_restoreState, waitForRestore, ! this->isBusy());
    // An idle device alone doesn't prove success: the command may have ended in another state, or
    // the device may have gone.
    success = this->getCommandState() == Device::stateDone && ! this->isDetached();
    LK_ROUTINE_END (m_restoreState);
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::firmwareUpdateProtoThread (bool& abandoned, bool recovery)
{
    enum { waitForUpdate = 1, waitForCommandBeforeClock, waitForClock };

    LK_ROUTINE_BEGIN (m_firmwareState);
    LK_LOG (LogInfo, "Checking For Firmware Updates\n");
    // Done before the first wait, so later calls resume the updater's routine without resetting it
    // halfway.
    m_firmwareUpdater.reset (this, recovery);
    LK_ROUTINE_CALL (m_firmwareState, waitForUpdate, m_firmwareUpdater.firmwareUpdateRoutine());
    // Set only once the updater has ended; until then the caller's value is left alone. An
    // abandoned update exits before the clock is touched.
    abandoned = m_firmwareUpdater.isAbandoned();
    LK_LOG (LogDebug, "m_firmwareUpdater.aborted() = %d\n", abandoned ? 1 : 0);
    if (abandoned)
        LK_ROUTINE_EXIT (m_firmwareState);
    // The clock is set from the host once the device has finished what it was doing.
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_firmwareState, waitForCommandBeforeClock, ! this->isBusy(), routineCalleeRunning);
    this->setTimeFromHost (false);
    // Setting the clock can keep the device busy too, so the routine ends only when it is idle
    // again.
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_firmwareState, waitForClock, ! this->isBusy(), routineCalleeRunning);
    LK_ROUTINE_END (m_firmwareState);
}

template <class DeviceBase>
bool ModelDefaults<DeviceBase>::isFirmwareRoutineFinished()
{
    // Goes by the updater's status, not by m_firmwareState: every status but requiredUpdate
    // counts.
    return m_firmwareUpdater.getUpdateStatus() != FirmwareUpdateRoutine::requiredUpdate;
}

template <class DeviceBase>
int ModelDefaults<DeviceBase>::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    restored = false;
    followUp = false;
    return 0;
}

// The two flavours the models are built on.
template class ModelDefaults<DeviceWithoutWebChecks>;
// The template's bodies are in this source file, so a further base needs its own line here or its
// models fail to link.
template class ModelDefaults<SportDevice>;
} // namespace Linkora
