/*
 * Implements the model of a charger with two puck bays: it answers version and charge queries from
 * device attributes and drives the restore, update and escape-hatch routines. Those routines hand
 * control back while they wait, so their state and start times sit in members. A restore posts its
 * command and polls isRestoreRunning until the command and the reset state have both ended; the
 * two update routines run the shared firmware updater between a wait before and a pause after.
 * Diagnostics work differently: readPuckFaultLogs sleeps between reads, so gatherDiagnostics
 * belongs off the message thread.
 */
#include "Zyl.h"
#include "Wristband.h"
#include "core/DiagnosticsArchive.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/UserInterface.h"
#include "devices/AttributeKeys.h"
#include "devices/ZylDevice.h"

#include <json/writer.h>
#include <limits>

namespace Linkora
{
static constexpr const char* kLogSource = "Zyl";

// Both texts are thrown as plain const char*, so a caller needs a handler for that type; one for
// std::exception does not catch them.
static const char* const invalidVersion = "compareFirmwareVersion: invalid version";
static const char* const mismatchedVersions = "compareFirmwareVersion: mismatched version types";

Zyl::Zyl (VornDevice_I* pluginDevice) : BasicDeviceModel (pluginDevice, "zylbase", "device_name_zyl_png")
{
}

//==============================================================================
juce::String Zyl::getFirmwareVersion (const juce::String& imageType, int index)
{
    if (imageType.isEmpty() || imageType == "main")
        return getAttributeAsString (Keys::firmwareVersion, {});
    if (imageType == "sensor")
        return getPuckVersion (index);
    return {};
}

// The kind of the first character picks the rules: digits go to Wristband, letters to the build
// number. "E12" against "1.10" throws mismatchedVersions, and so does "E12" against "B12".
int Zyl::compareVersionTexts (const juce::String& a, const juce::String& b)
{
    // Keeps the reads of a[0] and b[0] below within the text and leaves at least two characters
    // after a letter: "E9" is refused, "E09" passes.
    if (a.length() < 3 || b.length() < 3)
        throw invalidVersion;
    // Equal texts answer 0 before their form is looked at, so "abc" against "abc" does not throw.
    if (a == b)
        return 0;
    const bool digitA = juce::CharacterFunctions::isDigit (a[0]), digitB = juce::CharacterFunctions::isDigit (b[0]);
    if (digitA != digitB)
        throw mismatchedVersions;
    // Numeric versions ("1.10") follow the wristbands' rules: major, then minor.
    if (digitA)
        return Wristband::compareVersionTexts (a, b);

    // Lettered versions are a build number after the letter ("E12"). Only digits may follow
    // it: read as far as the digits go, "E1.12" and "E1.14" would compare equal.
    if (a[0] != b[0])
        throw mismatchedVersions;
    // The first characters are known to be equal here, so testing a covers b as well.
    if (a[0] != 'E' && a[0] != 'B')
        throw invalidVersion;
    const auto buildNumber = [] (const juce::String& text)
    {
        const auto rest = text.substring (1);
        if (! rest.containsOnly ("0123456789"))
            throw invalidVersion;
        // Capped rather than overflowing: a long run of digits is still a (huge) number.
        long long number = 0;
        for (auto p = rest.getCharPointer(); ! p.isEmpty(); ++p)
            number = juce::jmin (number * 10 + (*p - '0'), (long long) std::numeric_limits<int>::max());
        return number;
    };
    // Each number lies between 0 and the largest int, so the difference fits an int: "E12" against
    // "E09" gives 3. Two numbers past the cap compare equal.
    return (int) (buildNumber (a) - buildNumber (b));
}

int Zyl::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    return compareVersionTexts (a, b);
}

int Zyl::getBatteryChargeState()
{
    bool anyPuck = false;
    for (int puck = 0; puck < puckCount; ++puck)
    {
        if (! isPuckPresent (puck))
            continue;
        anyPuck = true;
        // The first present puck below 100 settles the answer: charges of 100 and 60 give 1. The
        // fallback of 0 counts as charging too.
        if (getAttributeAsUInteger (puckKey (puck, "battery").toRawUTF8(), 0) < 100)
            return 1;
    }
    return anyPuck ? 2 : 0;
}

juce::String Zyl::getEscapeHatchDescription() const
{
    return translate ("EscapeHatch::zyl-description");
}

int Zyl::generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success)
{
    return m_webManager.generateTokenProtoThread (pin, token, success);
}

//==============================================================================
juce::String Zyl::puckKey (int index, const char* name)
{
    return Keys::sensorKey (index + 1, name);
}

bool Zyl::isPuckPresent (int index) const
{
    if (index < 0 || index >= puckCount)
        return false;
    // The range check above also keeps the shift valid, since a negative count would be undefined.
    // A field of 2 (binary 10) means index 1 is present and index 0 is not.
    return (ZylDevice (const_cast<Zyl*> (this)).getSensorStatusLowField() & (1u << index)) != 0;
}

juce::String Zyl::getPuckVersion (int index) const
{
    if (index < 0 || index >= puckCount)
        return {};
    // The key is a temporary that lives until the end of this statement; storing its raw pointer
    // for later use would leave it dangling.
    return getAttributeAsString (puckKey (index, "version").toRawUTF8(), {});
}

juce::String Zyl::getPuckSerialNumber (int index) const
{
    if (index < 0 || index >= puckCount)
        return {};
    return getAttributeAsString (puckKey (index, "serialNumber").toRawUTF8(), {});
}

std::optional<std::vector<juce::uint8>> Zyl::getPuckBytes (int index, const char* name) const
{
    std::vector<juce::uint8> bytes;
    // The index is tested first, so no key is built for a bay that does not exist. A result that
    // is returned holds at least one byte.
    if (index < 0 || index >= puckCount || ! getBinaryAttribute (*this, puckKey (index, name).toRawUTF8(), bytes) || bytes.empty())
        return std::nullopt;
    return bytes;
}

bool Zyl::arePucksSettled()
{
    const auto first = getPuckVersion (0), second = getPuckVersion (1);
    // Asked on every tick of the settle-in wait: logged only when the pair changes.
    const auto pair = first + "\n" + second;
    // The newline keeps pairs such as "E1", "23" and "E12", "3" apart. It also makes the first
    // call log even when both versions are empty, since the member starts out empty.
    if (pair != m_loggedPuckVersions)
    {
        m_loggedPuckVersions = pair;
        LK_LOG (LogInfo, "s1 = '%s', s2 = '%s'\n", first.toRawUTF8(), second.toRawUTF8());
    }
    // While either version is empty this stays false, and firmwareUpdateProtoThread waits out
    // puckSettleMs before it goes on.
    return first.isNotEmpty() && second.isNotEmpty();
}

namespace
{
// The bytes become an array of unsigned numbers, not text: 0x01 0xFF is written as [1, 255].
Json::Value bytesToJson (const std::vector<juce::uint8>& bytes)
{
    Json::Value array (Json::arrayValue);
    for (const auto byte : bytes)
        array.append ((Json::UInt) byte);
    return array;
}
} // namespace

std::optional<Json::Value> Zyl::getPuckInfo (int index) const
{
    if (! isPuckPresent (index))
        return std::nullopt;
    Json::Value info (Json::objectValue);
    if (const auto serial = getPuckSerialNumber (index); serial.isNotEmpty())
        info["serialNumber"] = serial.toStdString();
    if (const auto version = getPuckVersion (index); version.isNotEmpty())
        info["firmwareVersion"] = version.toStdString();
    if (const auto db = getPuckBytes (index, "db"))
        info["db"] = bytesToJson (*db);
    if (const auto userId = getPuckBytes (index, "userid"))
        info["userId"] = bytesToJson (*userId);
    return info;
}

std::array<std::optional<std::vector<juce::uint8>>, Zyl::puckCount> Zyl::readPuckFaultLogs()
{
    std::array<std::optional<std::vector<juce::uint8>>, puckCount> logs;
    std::array<bool, puckCount> asked {};
    bool anyAsked = false;
    for (int puck = 0; puck < puckCount; ++puck)
    {
        // Writing the flag asks the charger for the log, which it puts in the flag's place.
        asked[(size_t) puck] = isPuckPresent (puck) && setAttributeFromBoolean (puckKey (puck, faultLogName).toRawUTF8(), true);
        anyAsked = anyAsked || asked[(size_t) puck];
    }
    // With no puck asked there is nothing to wait for, so an empty charger costs no delay.
    if (! anyAsked)
        return logs;

    // Collects what has arrived since the last pass and tells whether every asked puck has its
    // log. Until the log replaces the flag, getPuckBytes finds no binary value and the entry stays
    // empty.
    const auto delivered = [&]
    {
        for (int puck = 0; puck < puckCount; ++puck)
            if (asked[(size_t) puck] && ! logs[(size_t) puck])
                logs[(size_t) puck] = getPuckBytes (puck, faultLogName);
        // A separate loop, so that a missing log from the first puck does not keep the second
        // one's from being collected in the same pass.
        for (int puck = 0; puck < puckCount; ++puck)
            if (asked[(size_t) puck] && ! logs[(size_t) puck])
                return false;
        return true;
    };

    // The pucks are asked together and waited for together: one bound for both.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager there is no message thread to freeze, so waiting is allowed.
    const bool mayBlock = messages == nullptr || ! messages->isThisTheMessageThread();
    jassert (mayBlock);  // the fault-log wait would freeze the window
    // The loop below calls delivered() before its other conditions, so the logs are looked for
    // once even where blocking is ruled out, and once more after the last sleep. This wait reads
    // the system counter directly; setClock does not affect it.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    while (! delivered() && mayBlock && ! isDetached() && juce::Time::getMillisecondCounter() - start < faultLogWaitMs)
        juce::Thread::sleep (faultLogPollMs);

    for (int puck = 0; puck < puckCount; ++puck)
        if (asked[(size_t) puck] && ! logs[(size_t) puck])
            LK_LOG (LogWarning, "No fault log from puck %d within %u ms\n", puck + 1, (unsigned) faultLogWaitMs);
    return logs;
}

void Zyl::gatherDiagnostics (DiagnosticsArchive* archive, Json::Value& device, Json::Value& userData)
{
    Device::gatherDiagnostics (archive, device, userData);

    const auto faultLogs = readPuckFaultLogs();
    Json::Value detail (Json::objectValue), summary (Json::objectValue);
    for (int puck = 0; puck < puckCount; ++puck)
    {
        // Report names use letters where attribute keys use numbers: index 0 is "A" here and 1 in
        // puckKey.
        const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + puck));
        const auto& faultLog = faultLogs[(size_t) puck];
        // Stored before the presence check below, so a log already fetched is kept even if its
        // puck has been taken out since.
        if (faultLog && archive != nullptr)
            archive->addMemoryItem (faultLog->data(), faultLog->size(), "zylFaultLog-Sensor" + letter);

        const auto info = getPuckInfo (puck);
        if (! info)
            continue;
        const auto key = ("puck" + letter).toStdString();
        detail[key] = *info;
        Json::Value brief (Json::objectValue);
        // The summary carries only these two members; "db" and "userId" go into the archive's
        // zylInfo.json alone.
        for (const char* member : { "firmwareVersion", "serialNumber" })
            if (info->isMember (member))
                brief[member] = (*info)[member];
        summary[key] = brief;
    }
    device["pucks"] = summary;

    if (archive != nullptr)
    {
        const auto text = Json::StyledWriter().write (detail);
        archive->addMemoryItem (text.data(), text.size(), "zylInfo.json");
    }
}

//==============================================================================
void Zyl::showRestoreProgress (double fraction)
{
    // A plug-in may report more steps done than it announced, or none at all: the bar only
    // ever rises, and never past its end.
    if (! (fraction > m_restoreProgress))
        return;
    // The negated comparison above also turns away a NaN, which would pass a plain "less or equal"
    // test. A fraction of 1.4 is stored as 1.0, after which nothing raises the bar further.
    m_restoreProgress = juce::jmin (fraction, 1.0);
    getUserInterface().setProgress (m_restoreProgress);
}

bool Zyl::isRestoreRunning()
{
    if (isDetached())
        return false;
    const bool resetting = getAttributeAsUInteger (resetStateKey, 0) != 0;
    const bool commandRunning = isBusy();
    if (! resetting && ! commandRunning)
        return false;
    // Tested only while something still runs, so a restore that has already ended is not reported
    // as timed out. The unsigned subtraction stays right when the counter wraps.
    if (now() - m_restoreStart >= m_resetStateLimitMs)
    {
        m_restoreTimedOut = true;
        return false;
    }
    // Once the command has ended and only the reset state is left, the bar goes to its end.
    showRestoreProgress (commandRunning ? (double) getProgressFraction() : 1.0);
    return true;
}

int Zyl::restoreDefaults (bool& success)
{
    enum { waitBeforeResetState = 1, waitForResetState, waitForProgressBar };

    LK_ROUTINE_BEGIN (m_restoreState);
    success = false;
    m_restoreProgress = 0.0;
    getUserInterface().setProgress (0.0);
    m_restoreTimedOut = false;
    if (isBusy())
    {
        // The restore could not be posted: waiting on the other command's result would
        // report that one's success as the restore's.
        LK_LOG (LogError, "restoreDefaults: the charger is busy with '%s'; no restore\n", getCommandName().toRawUTF8());
        LK_ROUTINE_EXIT (m_restoreState);
    }
    startRestoreDefaults();
    // One start time serves both waits, so the pause of chargerPauseMs counts towards the
    // restore's bound.
    m_restoreStart = now();
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_restoreState, waitBeforeResetState,
                                     isDetached() || now() - m_restoreStart >= chargerPauseMs, routineCalleeRunning);

    // The charger reports its reset state from the command on until it has rebuilt its
    // defaults; the command's own result comes with its end.
    LK_ROUTINE_WAIT_UNTIL (m_restoreState, waitForResetState, ! isRestoreRunning());
    // The wait also ends on a lost charger or a timeout, so both are ruled out before the
    // command's state is taken as the restore's result.
    if (isDetached())
    {
        LK_LOG (LogInfo, "restoreDefaults: the charger went during the restore\n");
        LK_ROUTINE_EXIT (m_restoreState);
    }
    if (m_restoreTimedOut)
    {
        LK_LOG (LogError, "restoreDefaults: the charger did not finish its restore within %u ms (reset state %u)\n",
                (unsigned) m_resetStateLimitMs, getAttributeAsUInteger (resetStateKey, 0));
        LK_ROUTINE_EXIT (m_restoreState);
    }
    if (getCommandState() != stateDone)
    {
        int kind = 0, code = 0;
        getError (kind, code);
        LK_LOG (LogError, "restoreDefaults: the restore failed (error %d)\n", code);
        LK_ROUTINE_EXIT (m_restoreState);
    }

    // Full bar, shown until it has eased up to its end.
    m_progressEaseMs = (juce::uint32) (juce::jlimit (0.0, 1.0, 1.0 - m_restoreProgress) / progressBarStep) * progressBarStepMs;
    // Must follow the ease time's calculation, because it moves m_restoreProgress to 1.0. From 0.5
    // the wait is 50 steps of 15 ms, 750 ms; from 1.0 it is none.
    showRestoreProgress (1.0);
    m_restoreStart = now();
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_restoreState, waitForProgressBar,
                                     isDetached() || now() - m_restoreStart >= m_progressEaseMs, routineCalleeRunning);
    success = ! isDetached();
    LK_ROUTINE_END (m_restoreState);
}

//==============================================================================
int Zyl::firmwareUpdateProtoThread (bool& abandoned, bool recovery)
{
    enum { waitForPucks = 1, waitForUpdate, waitAfterUpdate };
    static constexpr const char* routineName = "Linkora::Zyl::firmwareUpdateProtoThread";
    // Fetched ahead of LK_ROUTINE_BEGIN, so the reference is set on every call, including those
    // that resume at a later wait.
    auto& updater = getFirmwareUpdater();

    LK_ROUTINE_BEGIN (m_updateState);
    m_updateStart = now();
    LK_LOG (LogInfo, "%s: pausing for puck settle-in...\n", routineName);
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_updateState, waitForPucks,
                                     isDetached() || arePucksSettled() || now() - m_updateStart >= puckSettleMs,
                                     routineCalleeRunning);
    // This routine only ever sets abandoned to true, so the caller has to clear it beforehand.
    if (isDetached())
    {
        abandoned = true;
        LK_ROUTINE_EXIT (m_updateState);
    }
    LK_LOG (LogInfo, "%s: resuming after puck settle-in.\n", routineName);

    // Reached on a settle-in timeout too: pucks that report no version delay the update but do not
    // stop it.
    updater.reset (this, recovery);
    LK_ROUTINE_CALL (m_updateState, waitForUpdate, updater.firmwareUpdateRoutine());
    if (updater.isAbandoned())
    {
        abandoned = true;
        LK_ROUTINE_EXIT (m_updateState);
    }
    m_updateStart = now();
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_updateState, waitAfterUpdate,
                                     isDetached() || now() - m_updateStart >= chargerPauseMs, routineCalleeRunning);
    LK_ROUTINE_END (m_updateState);
}

int Zyl::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    enum { waitBeforeUpdate = 1, waitForUpdate, waitAfterUpdate };
    auto& updater = getFirmwareUpdater();

    LK_ROUTINE_BEGIN (m_escapeState);
    restored = false;
    followUp = false;  // the charger holds no member data to fetch again
    m_escapeStart = now();
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_escapeState, waitBeforeUpdate,
                                     isDetached() || now() - m_escapeStart >= chargerPauseMs, routineCalleeRunning);
    if (isDetached())
        LK_ROUTINE_EXIT (m_escapeState);

    updater.reset (this, true);
    // Set after reset and before the routine's first step, so the whole run is made in this mode.
    updater.setEscapeHatch (true);
    LK_ROUTINE_CALL (m_escapeState, waitForUpdate, updater.firmwareUpdateRoutine());
    if (updater.isAbandoned())
        LK_ROUTINE_EXIT (m_escapeState);
    m_escapeStart = now();
    LK_ROUTINE_WAIT_UNTIL_ANSWERING (m_escapeState, waitAfterUpdate,
                                     isDetached() || now() - m_escapeStart >= chargerPauseMs, routineCalleeRunning);
    // Decided only after the pause, so a charger that goes during it is not reported as restored.
    restored = ! isDetached();
    LK_ROUTINE_END (m_escapeState);
}
} // namespace Linkora
