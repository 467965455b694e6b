/*
 * Runs the long jobs of one sport-device model: sending its workouts to the web, restoring its
 * defaults and checking the member's PIN. The jobs are resumable routines, called again until they
 * end, so what must last across a wait is kept in members and not in locals. A sync waits for the
 * device to be idle, then transfers (PIN check, read, convert, upload, optional erase) and
 * refreshes the records and the calibration list. Device commands follow one pattern: start, wait
 * until not busy, then ask commandFailed. After a wait, isDetached() is checked before the unit
 * gets another command.
 */
#include "Dalrit.h"
#include "CalibrateManager.h"
#include "core/ConfigFile.h"
#include "core/DataFolder.h"
#include "core/LinkoraError.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/UserInterface.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceConfigQueries.h"

#include <limits>

namespace Linkora
{
static constexpr const char* kLogSource = "Dalrit";

namespace
{
const char* const invalidVersion = "compareFirmwareVersion: invalid version";
const char* const mismatchedVersions = "compareFirmwareVersion: mismatched version types";

/** A number kept within what an int holds (either sign). */
int clampToInt (juce::int64 value)
{
    // The lower limit is the negated maximum, so the result can be negated without overflowing.
    return (int) juce::jlimit ((juce::int64) -std::numeric_limits<int>::max(), (juce::int64) std::numeric_limits<int>::max(), value);
}

/** The difference of the leading integers of two texts. */
int leadingIntegerDifference (const juce::String& a, const juce::String& b)
{
    // Each number is clamped first and the subtraction is done in 64 bits, so even opposite
    // extremes can't overflow; the difference is then clamped again. Text after the leading digits
    // is ignored, which makes "12a" and "12b" equal.
    return clampToInt ((juce::int64) clampToInt (a.getLargeIntValue()) - clampToInt (b.getLargeIntValue()));
}

bool optionIsOn (const char* name)
{
    return Options::getInstance()->getBoolOption (name);
}
} // namespace

Dalrit::Dalrit (VornDevice_I* pluginDevice) : BasicSportDeviceModel (pluginDevice, "Dalrit", "device_name_dalrit_png")
{
}

Dalrit::~Dalrit() = default;

juce::String Dalrit::MemberAttributes::getTextAttribute (const juce::String& key)
{
    return m_device.getAttributeAsString (key.toRawUTF8(), {});
}

void Dalrit::MemberAttributes::setTextAttribute (const juce::String& key, const juce::String& value)
{
    m_device.setAttributeFromString (key.toRawUTF8(), value);
}

//==============================================================================
juce::String Dalrit::getFirmwareVersion (const juce::String& imageType, int)
{
    // An empty image type means the main image. Any other type yields empty text, which
    // compareVersionTexts refuses by throwing.
    if (imageType.isNotEmpty() && imageType != "main")
        return {};
    const auto version = getAttributeAsString (Keys::firmwareVersion, {});
    // A leading "S" is dropped because compareVersionTexts accepts only texts that begin with a
    // digit or "B": "S12" becomes "12".
    return version.startsWith ("S") ? version.substring (1) : version;
}

int Dalrit::compareVersionTexts (const juce::String& a, const juce::String& b)
{
    // Failures are thrown as plain const char* texts, so a caller has to catch that type; a
    // handler for std::exception won't see them.
    if (a.isEmpty() || b.isEmpty())
        throw invalidVersion;
    // Identical texts are equal whatever their form, so the checks below apply only to texts that
    // differ.
    if (a == b)
        return 0;
    const bool digitA = juce::CharacterFunctions::isDigit (a[0]), digitB = juce::CharacterFunctions::isDigit (b[0]);
    if (digitA != digitB)
        throw mismatchedVersions;
    // The sign of the result gives the order: "12" against "9" returns 3, and so does "B12"
    // against "B9" below. A digit form against a "B" form has already been refused as mismatched.
    if (digitA)
        return leadingIntegerDifference (a, b);
    if (a[0] != b[0])
        throw mismatchedVersions;
    if (a[0] != 'B')
        throw invalidVersion;
    return leadingIntegerDifference (a.substring (1), b.substring (1));
}

int Dalrit::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    return compareVersionTexts (a, b);
}

bool Dalrit::isClockSetAutomatically()
{
    // The setting lives in a device attribute here instead of the base class's member, and is off
    // when the attribute is missing, where the base starts with it on.
    return getAttributeAsBoolean (Keys::clockAutoSet, false);
}

void Dalrit::setClockSetAutomatically (bool automatic)
{
    setAttributeFromBoolean (Keys::clockAutoSet, automatic);
}

void Dalrit::gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData)
{
    Device::gatherDiagnostics (archive, device, userData);
    // The PIN signs the member in: a report says only whether the unit has one.
    device["hasPin"] = getAttributeAsString (Keys::pin, {}).isNotEmpty();
}

//==============================================================================
void Dalrit::showProgress (double fraction)
{
    // The bar never moves back within a job: after 0.9, a call with 0.5 still shows 0.9. Each job
    // must therefore set m_shownProgress to 0.0 at its start.
    m_shownProgress = juce::jlimit (m_shownProgress, 1.0, fraction);
    getUserInterface().setProgress (m_shownProgress);
}

bool Dalrit::commandFailed (const char* command, bool started)
{
    // A command that never started has no state of its own, so the command state is read only for
    // a started one. Call this once the device is no longer busy and before starting the next
    // command.
    if (! started)
    {
        LK_LOG (LogError, "%s could not be started\n", command);
        return true;
    }
    if (getCommandState() == stateError)
    {
        LK_LOG (LogError, "%s failed\n", command);
        return true;
    }
    return false;
}

void Dalrit::refreshAfterWorkoutChange()
{
    // Collecting rebuilds the sensor records, so it comes first and loadSensors last; the other
    // way round the calibration list would be made from records about to be replaced.
    collectWorkouts();
    setTimeFromHost (false);
    // A LinkoraError is only logged, so a missing configuration doesn't keep the calibration list
    // from being reloaded.
    try
    {
        DeviceConfigQueries queries (this);
        ConfigFile::getInstance()->applyDeviceAttributes (queries);
    }
    catch (const LinkoraError& error)
    {
        LK_LOG (LogWarning, "no configuration for the device attributes (%d)\n", error.code);
    }
    CalibrateManager::getInstance().loadSensors (*this);
}

int Dalrit::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    LK_ROUTINE_BEGIN (m_syncState);
    // These resets run only when the routine starts, not when it resumes, so results set by the
    // nested transfer survive the waits.
    m_rawFromFile = false;
    dataUploaded = false;
    webFailure = false;
    m_shownProgress = 0.0;
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_syncState, waitForDevice, ! isBusy(), routineCalleeRunning);
    if (isDetached())
        LK_ROUTINE_EXIT (m_syncState);

    // The workouts can come from a file in the application data folder instead of the unit. If the
    // file can't be taken, m_rawFromFile stays false and the sync goes on with the unit's own
    // workouts.
    if (const auto file = Options::getInstance()->getStringOption ("read-workouts-file"); file.isNotEmpty())
    {
        const auto path = getAppDataDirectory() + file;
        m_rawFromFile = setWorkoutRawFromFile (juce::File (path));
        if (! m_rawFromFile)
            LK_LOG (LogWarning, "unable to set workout.raw property from file: %s\n", path.toRawUTF8());
    }
    m_storageUsed = getAttributeAsUInteger (Keys::workoutStorageUsed, 0);
    LK_LOG (LogInfo, "workouts: %d bytes of %d used\n", (int) m_storageUsed,
            (int) getAttributeAsUInteger (Keys::workoutStorageCapacity, 0));

    // With no storage used and no file, the transfer is skipped and both result flags stay false:
    // nothing to send is not a failure.
    if (m_storageUsed > 0 || m_rawFromFile)
        LK_ROUTINE_CALL (m_syncState, waitForTransfer, transferProtoThread (dataUploaded, webFailure));
    if (isDetached())
        LK_ROUTINE_EXIT (m_syncState);

    // Runs after a failed transfer as well; only a detached unit skips it.
    refreshAfterWorkoutChange();
    LK_ROUTINE_END (m_syncState);
}

int Dalrit::transferProtoThread (bool& dataUploaded, bool& webFailure)
{
    LK_ROUTINE_BEGIN (m_transferState);
    // The clock starts before the PIN check, so pinPauseMs is a minimum for check and pause
    // together. A check that takes longer than that adds no further wait.
    m_stepStart = juce::Time::getMillisecondCounter();
    getUserInterface().setState (MainWindowState::ConnectingToInternet);
    m_pinVerified = false;
    LK_ROUTINE_CALL (m_transferState, waitForPin, m_webManager.getVerifiedUserProtoThread (m_member, true, m_pinVerified, m_pin));
    // The PIN is not needed after the check, so it is wiped here, ahead of every later exit.
    m_pin.clear();
    notePinOutcome (m_pinVerified);
    if (isDetached())
        LK_ROUTINE_EXIT (m_transferState);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_transferState, waitAfterPin,
                                     juce::Time::getMillisecondCounter() - m_stepStart >= pinPauseMs || isDetached(),
                                     routineCalleeRunning);
    if (isDetached())
        LK_ROUTINE_EXIT (m_transferState);
    if (! m_pinVerified)
    {
        webFailure = true;
        LK_ROUTINE_EXIT (m_transferState);
    }

    getUserInterface().setState (m_storageUsed >= progressStorageBytes ? MainWindowState::UploadingWorkoutsWithProgress
                                                                        : MainWindowState::UploadingWorkouts);
    m_commandsOk = true;
    if (! m_rawFromFile)
    {
        // Read again because the PIN step took time. The read's time limit is derived from the
        // bytes in use now.
        m_storageUsed = getAttributeAsUInteger (Keys::workoutStorageUsed, 0);
        m_commandsOk = startCommand ("readWorkouts", nullptr, readTimeLimitMs (m_storageUsed));
        // While the read is running, the comma expression updates the bar and yields false, so the
        // wait goes on. Reading fills the first 0.9 of the bar: a half-done read shows 0.45.
        LK_ROUTINE_WAIT_UNTIL (m_transferState, waitForRead,
                               ! m_commandsOk || ! isBusy() || (showProgress (0.9 * getProgressFraction()), false));
        if (isDetached())
            LK_ROUTINE_EXIT (m_transferState);
        // Whatever a failed read left behind is not all the unit holds: nothing goes, nothing is erased.
        if (commandFailed ("readWorkouts", m_commandsOk))
        {
            webFailure = true;
            LK_ROUTINE_EXIT (m_transferState);
        }
    }
    LK_LOG (LogDebug, "Finished reading runs from device\n");
    showProgress (0.9);
    // Needed for workouts from a file too, as the file only replaces the read step.
    m_commandsOk = startCommand ("convertWorkouts", nullptr, convertLimitMs);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_transferState, waitForConvert, ! m_commandsOk || ! isBusy(), routineCalleeRunning);
    if (isDetached())
        LK_ROUTINE_EXIT (m_transferState);
    if (commandFailed ("convertWorkouts", m_commandsOk))
    {
        webFailure = true;
        LK_ROUTINE_EXIT (m_transferState);
    }

    m_upload.saveWorkoutXmlFiles();
    LK_ROUTINE_CALL (m_transferState, waitForUpload, m_upload.uploadProtoThread (m_uploadOk));
    showProgress (0.95);
    // If the unit is gone by the time the upload ends, the sync counts as failed even when the
    // upload succeeded: dataUploaded stays false and no erase is tried.
    if (! m_uploadOk || isDetached())
    {
        webFailure = true;
        LK_ROUTINE_EXIT (m_transferState);
    }
    dataUploaded = true;

    if (optionIsOn ("erase-workouts"))
    {
        if (m_rawFromFile)
        {
            // What went up came from the file, not from the unit: its own workouts were never read.
            LK_LOG (LogWarning, "workouts came from a file: the device is not erased\n");
        }
        else
        {
            // The calibration workouts are taken into the sensor records (and the state store)
            // first: after the erase the unit has none left to collect.
            collectWorkouts();
            LK_LOG (LogDebug, "beginning erase of workouts from device\n");
            m_commandsOk = startCommand ("eeprom-erase", nullptr, eraseLimitMs);
            LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_transferState, waitForErase, ! m_commandsOk || ! isBusy(), routineCalleeRunning);
            // The result is ignored on purpose of the flow: a failed erase is logged, but the
            // workouts have gone up, so dataUploaded stays true and webFailure false.
            commandFailed ("eeprom-erase", m_commandsOk);
        }
    }
    showProgress (1.0);
    LK_ROUTINE_END (m_transferState);
}

//==============================================================================
int Dalrit::restoreDefaults (bool& success)
{
    // Set up ahead of LK_ROUTINE_BEGIN so that it exists on every call, including those that
    // resume inside a wait. It measures from m_stepStart, which is set anew for each timed step.
    auto elapsed = [this] { return (double) (juce::Time::getMillisecondCounter() - m_stepStart); };

    LK_ROUTINE_BEGIN (m_restoreState);
    success = false;
    m_shownProgress = 0.0;
    startRestoreDefaults();
    m_stepStart = juce::Time::getMillisecondCounter();
    // The bar is driven by time here, not by the command's own progress: half of restoreProgressMs
    // shows 0.2.
    LK_ROUTINE_WAIT_UNTIL (m_restoreState, waitForRestore,
                           ! isBusy() || (showProgress (0.4 * elapsed() / restoreProgressMs), false));
    if (isDetached())
        LK_ROUTINE_EXIT (m_restoreState);
    // The outcome is stored now because the erase that follows is a new command with its own
    // state. The erase is run even if the restore failed.
    m_restoreOk = ! commandFailed ("restoreDefaults", true);

    m_commandsOk = startCommand ("eeprom-erase", nullptr, eraseLimitMs);
    LK_ROUTINE_WAIT_UNTIL (m_restoreState, waitForRestoreErase, ! m_commandsOk || ! isBusy());
    if (isDetached())
        LK_ROUTINE_EXIT (m_restoreState);
    // commandFailed stands first so that a failed erase is logged even when m_restoreOk is already
    // false; && would otherwise skip the call.
    m_restoreOk = ! commandFailed ("eeprom-erase", m_commandsOk) && m_restoreOk;

    // The old sensor records are dropped before the refresh, so that it collects from the erased
    // unit without them.
    clearEmpeds();
    refreshAfterWorkoutChange();
    m_stepStart = juce::Time::getMillisecondCounter();
    // This wait runs its full restoreSettleMs even if the unit is unplugged; the detached check
    // comes in the next statement. The bar goes on from 0.4, reaching 0.55 at half of
    // settleProgressMs.
    LK_ROUTINE_WAIT_UNTIL (m_restoreState, waitForSettle,
                           elapsed() >= restoreSettleMs || (showProgress (0.4 + 0.3 * elapsed() / settleProgressMs), false));
    success = m_restoreOk && ! isDetached();
    LK_ROUTINE_END (m_restoreState);
}

int Dalrit::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    LK_ROUTINE_BEGIN (m_hatchState);
    LK_ROUTINE_CALL (m_hatchState, waitForEscapeHatch, restoreDefaults (m_hatchOk));
    if (! m_hatchOk && isDetached())
        LK_LOG (LogError, "escapeHatchProtoThread: factory restore failed. Device unplugged.\n");
    else if (! m_hatchOk)
        LK_LOG (LogError, "escapeHatchProtoThread: factory restore failed\n");
    // Both results are written only at the end, so the caller must not read them while the routine
    // is still running.
    restored = m_hatchOk;
    followUp = m_hatchOk;
    LK_ROUTINE_END (m_hatchState);
}

//==============================================================================
int Dalrit::requestPinProtoThread (int, bool& success, juce::String& pin)
{
    LK_ROUTINE_BEGIN (m_pinState);
    // The PIN goes to the caller's text and not to m_pin, so wiping it is up to the caller. The
    // same variables should be passed on each resume.
    LK_ROUTINE_CALL (m_pinState, waitForVerifiedUser, m_webManager.getVerifiedUserProtoThread (m_member, true, success, pin));
    LK_ROUTINE_END (m_pinState);
}

int Dalrit::generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success)
{
    // No routine state is needed here, because each call is passed straight on and the web
    // manager's result is returned as it is.
    return m_webManager.generateTokenProtoThread (pin, token, success);
}

bool Dalrit::launchSetupPage (const juce::String& path)
{
    return m_webManager.launchBrowser (path);
}
} // namespace Linkora
