/*
 * Presents one watch to the program as a device model: its firmware version rules, clock mode,
 * workout loop and factory restore. The upload, PIN, token and firmware-update calls go on to
 * member objects that carry out those routines. The two restore routines run here and are called
 * repeatedly until they end, so whatever must outlast a wait is kept in members. A restore erases
 * first, then restores defaults, lets the watch settle, and only then sets the clock and the
 * configured attributes.
 */
#include "Kestrow.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/UserInterface.h"
#include "devices/AttributeKeys.h"
#include "devices/DeviceConfigQueries.h"

#include <limits>

namespace Linkora
{
static constexpr const char* kLogSource = "Kestrow";

// Thrown as plain const char* values, so a handler has to catch that type; a std::exception
// handler does not see them.
static const char* const invalidVersion = "compareFirmwareVersion: invalid version";
static const char* const mismatchedVersions = "compareFirmwareVersion: mismatched version types";

/** The watch's member attributes for the PIN flow. */
class Kestrow::MemberAttributes : public WebManager::MemberAttributes
{
public:
    // Keeps only a reference. The Kestrow that passes itself in also owns this object, so the
    // reference stays valid for the object's whole life.
    explicit MemberAttributes (Device& device) : m_device (device) {}
    juce::String getTextAttribute (const juce::String& key) override { return m_device.getAttributeAsString (key.toRawUTF8(), {}); }
    void setTextAttribute (const juce::String& key, const juce::String& value) override
    {
        m_device.setAttributeFromString (key.toRawUTF8(), value);
    }

private:
    Device& m_device;
};

Kestrow::Kestrow (VornDevice_I* pluginDevice)
    : BasicSportDeviceModel (pluginDevice, "Kestrow", "device_name_kestrow_png"),
      m_memberAttributes (std::make_unique<MemberAttributes> (*this))
{
}

// Defaulted here rather than in the class because the unique_ptr member needs the complete
// MemberAttributes type, which is defined in this file.
Kestrow::~Kestrow() = default;

WebManager::MemberAttributes& Kestrow::getMemberAttributes() noexcept
{
    return *m_memberAttributes;
}

//==============================================================================
juce::String Kestrow::getFirmwareVersion (const juce::String& imageType, int)
{
    // The watch has one image: an empty type means the same as "main", any other type answers an
    // empty string, and the index is ignored.
    if (imageType.isEmpty() || imageType == "main")
        return getAttributeAsString (Keys::firmwareVersion, {});
    return {};
}

// Versions are a letter and a number, and only equal letters can be ordered: "C261" against "C250"
// gives 11, while "C261" against "B250" throws. A positive result means that a is newer.
int Kestrow::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    if (a.length() < 2 || b.length() < 2)
        throw invalidVersion;
    // Identical strings answer 0 before the letter is looked at, so the checks below apply only to
    // versions that differ.
    if (a == b)
        return 0;
    if (juce::CharacterFunctions::isDigit (a[0]) || juce::CharacterFunctions::isDigit (b[0]))
        throw invalidVersion;
    if (a[0] != b[0])
        throw mismatchedVersions;
    if (a[0] != 'C' && a[0] != 'B')
        throw invalidVersion;
    // In 64 bits: two large version numbers must not overflow their difference.
    const auto difference = a.substring (1).getLargeIntValue() - b.substring (1).getLargeIntValue();
    // Clamping keeps the sign right when the difference does not fit an int. The lower bound is
    // -max, not min, so the result can be negated without overflow.
    return (int) juce::jlimit ((juce::int64) -std::numeric_limits<int>::max(), (juce::int64) std::numeric_limits<int>::max(), difference);
}

bool Kestrow::isClockSetAutomatically()
{
    // Modes 0 and 1 both count as automatic, and so does a missing attribute through the default
    // 0. The setter writes only 0 or 2, so a stored 1 is not preserved.
    return getAttributeAsUInteger (Keys::clockSetMode, 0) < 2;
}

void Kestrow::setClockSetAutomatically (bool automatic)
{
    setAttributeFromUInteger (Keys::clockSetMode, automatic ? 0u : 2u);
}

bool Kestrow::hasExtendedStatsFirmware()
{
    const auto version = getFirmwareVersion ("main", -1);
    if (version.isEmpty())
        return false;
    // A lower-case 'c' qualifies whatever its number; an upper-case 'C' needs at least 261, so
    // "C260" does not, and a 'B' version never does.
    if (version[0] == 'c')
        return true;
    return version[0] == 'C' && version.substring (1).getIntValue() >= 261;
}

Kestrow::WorkoutLoop Kestrow::getWorkoutLoop()
{
    WorkoutLoop flags {};
    const auto text = getAttributeAsString (Keys::workoutLoop, {});
    if (text.isEmpty())
        return flags;
    for (auto piece : juce::StringArray::fromTokens (text, ",", {}))
    {
        piece = piece.trim();
        // Only a number names a flag: a damaged piece must not read as flag 0.
        if (piece.isEmpty() || ! piece.trimCharactersAtStart ("-").containsOnly ("0123456789"))
            continue;
        const int index = piece.getIntValue();
        // Numbers outside the array, such as -3, are dropped here. The order of the text is not
        // kept: "7,1" and "1,7" give the same flags.
        if (index >= 0 && index < workoutLoopSize)
            flags[(size_t) index] = true;
    }
    return flags;
}

void Kestrow::setWorkoutLoop (const WorkoutLoop& flags)
{
    // The watch lists its loop in this order; it has no place for index 6.
    static const int order[] = { 1, 7, 10, 11, 0, 2, 8, 4, 9, 5, 3 };
    juce::StringArray indices;
    // Flags 0, 1 and 8 are written as "1,0,8". The size test comes first to keep the array access
    // in range, and with no flag set an empty list is stored.
    for (const int index : order)
        if (index < workoutLoopSize && flags[(size_t) index])
            indices.add (juce::String (index));
    setAttributeFromString (Keys::workoutLoop, indices.joinIntoString (","));
}

//==============================================================================
int Kestrow::uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&)
{
    // The PIN and token come from members; the two string arguments are ignored.
    return m_workoutUpload.uploadWorkoutsProtoThread (dataUploaded, webFailure, m_uploadPin, m_uploadToken);
}

int Kestrow::accessTokenProtoThread (bool& webFailure)
{
    return m_postSync.postSyncProtoThread (webFailure);
}

int Kestrow::userRecordsProtoThread (const juce::String& pin, bool& failed)
{
    return m_workoutUpload.userRecordsProtoThread (pin, failed);
}

int Kestrow::firmwareUpdateProtoThread (bool& abandoned, bool recovery)
{
    return m_patchUpdate.firmwareUpdateProtoThread (abandoned, recovery);
}

int Kestrow::requestPinProtoThread (int which, bool& success, juce::String& pin)
{
    return m_webManager.getVerifiedUserProtoThread (*m_memberAttributes, which != 0, success, pin);
}

int Kestrow::generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success)
{
    return m_webManager.generateTokenProtoThread (pin, token, success);
}

bool Kestrow::launchSetupPage (const juce::String& address)
{
    return m_webManager.launchBrowser (address);
}

PollResult Kestrow::pollWhileAttached (HttpRequestHandle& request) const
{
    if (isDetached())
    {
        // Releases the caller's own handle, so after Abandoned there is no request left to poll.
        request.reset();
        return PollResult::Abandoned;
    }
    return pollRequest (request);
}

void Kestrow::applyConfiguredAttributes()
{
    if (! ConfigFile::exists())
        return;
    DeviceConfigQueries device (this);
    ConfigFile::getInstance()->applyDeviceAttributes (device);
}

//==============================================================================
int Kestrow::restoreDefaults (bool& success)
{
    enum
    {
        waitErase = 1,
        waitRestore,
        waitSettle,
        waitEphemeris
    };
    // These stand above the routine's start so that every call builds them anew; a resumed call
    // jumps straight to its wait point.
    auto& ui = getUserInterface();
    const auto elapsed = [this] { return juce::Time::getMillisecondCounter() - m_restoreClock; };
    const auto showProgress = [&ui] (juce::uint32 done) { ui.setProgress ((double) done / (double) restoreBudgetMs); };

    LK_ROUTINE_BEGIN (m_restoreState);
    success = false;
    // Starts true and can only be lowered by a failed step, so one failure decides the result even
    // if later steps succeed.
    m_restoreSucceeded = true;
    m_restoreClock = juce::Time::getMillisecondCounter();
    if (! startCommand ("eeprom-erase", nullptr, eraseLimitMs))
        m_restoreSucceeded = false;
    m_restoreState = waitErase;
    LK_ROUTINE_ENTRY (waitErase)
    if (isBusy())
    {
        // The cap holds the bar at the end of this step's share when the erase is slow, so it
        // never moves back when the next step starts.
        showProgress (juce::jmin (elapsed(), restoreEraseShareMs));
        return routineWaiting;
    }
    // Checked before the command's result: an unplugged watch ends the restore at once, with
    // success still false from the start.
    if (isDetached())
        LK_ROUTINE_EXIT (m_restoreState);
    if (hasCommandFailed())
    {
        // The restore goes on (the defaults are still worth having), but it is not a success.
        LK_LOG (LogError, "restoreDefaults: \"eeprom-erase\" failed\n");
        m_restoreSucceeded = false;
    }

    m_restoreClock = juce::Time::getMillisecondCounter();
    startRestoreDefaults();
    m_restoreState = waitRestore;
    LK_ROUTINE_ENTRY (waitRestore)
    if (isBusy())
    {
        showProgress (restoreEraseShareMs + juce::jmin (elapsed(), restoreDefaultsShareMs));
        return routineWaiting;
    }
    if (isDetached())
        LK_ROUTINE_EXIT (m_restoreState);
    if (hasCommandFailed())
    {
        LK_LOG (LogError, "restoreDefaults: \"restoreDefaults\" failed\n");
        m_restoreSucceeded = false;
    }

    m_restoreClock = juce::Time::getMillisecondCounter();
    m_restoreState = waitSettle;
    LK_ROUTINE_ENTRY (waitSettle)
    if (elapsed() < restoreSettleMs && ! isDetached())
    {
        showProgress (restoreEraseShareMs + restoreDefaultsShareMs + elapsed());
        return routineCalleeRunning;
    }
    if (isDetached())
        LK_ROUTINE_EXIT (m_restoreState);
    setTimeFromHost (false);
    applyConfiguredAttributes();
    ui.setProgress (1.0);

    // Set before the ephemeris step, whose outcome therefore does not change it. The watch is
    // checked again because it may have been unplugged while its attributes were written.
    success = m_restoreSucceeded && ! isDetached();
    if (success && ! Options::getInstance()->getBoolOption ("disable-sgee-check"))
        LK_ROUTINE_CALL (m_restoreState, waitEphemeris, m_postSync.updateEphemerisProtoThread());
    LK_ROUTINE_END (m_restoreState);
}

int Kestrow::escapeHatchProtoThread (bool& restored, bool& followUp)
{
    enum
    {
        waitRestore = 1
    };

    LK_ROUTINE_BEGIN (m_escapeState);
    m_escapeSucceeded = false;
    // The result goes to a member because restoreDefaults may set it in one call and end in a
    // later one.
    LK_ROUTINE_CALL (m_escapeState, waitRestore, restoreDefaults (m_escapeSucceeded));
    if (! m_escapeSucceeded)
        LK_LOG (LogError, isDetached() ? "escapeHatchProtoThread: factory restore failed. Device unplugged.\n"
                                       : "escapeHatchProtoThread: factory restore failed.\n");
    // Both outputs are written only here, so they mean nothing until the routine ends. A failed
    // restore also ends normally, with both false.
    restored = m_escapeSucceeded;
    followUp = m_escapeSucceeded;
    LK_ROUTINE_END (m_escapeState);
}
} // namespace Linkora
