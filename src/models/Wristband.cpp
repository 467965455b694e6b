/*
 * Implements what wristband models share: firmware version comparison, hardware checks read from
 * attributes, failure reports, and the hand-over of event, profile, goal and desktop-data work to
 * the account object. Pending changes exist as a named set for callers and as a bit mask for the
 * code inside, with one table converting both ways. The mask also lets a failed web call be
 * reported against the change it concerned. The ProtoThread methods return the callee's answer
 * unchanged, so their callers keep calling until it reports the end.
 */
#include "Wristband.h"
#include "TorvaneAccessTokens.h"
#include "WristbandRestore.h"
#include "WristbandAccount.h"
#include "core/Language.h"
#include "core/Log.h"
#include "devices/AttributeKeys.h"

#include <cstring>
#include <limits>

namespace Linkora
{
static constexpr const char* kLogSource = "Wristband";

// Both are thrown as plain const char* values, so a handler for std::exception does not catch
// them.
static const char* const invalidVersion = "compareFirmwareVersion: invalid version";
static const char* const mismatchedVersions = "compareFirmwareVersion: mismatched version types";

Wristband::Wristband (VornDevice_I* pluginDevice, const char* className, const char* nameImage)
    : BasicDeviceModel (pluginDevice, className, nameImage)
{
}

//==============================================================================
juce::String Wristband::firmwareVersionOf (const juce::String& imageType, bool withNetworkProcessor)
{
    if (imageType.isEmpty() || imageType == "main")
    {
        const auto main = getAttributeAsString (Keys::firmwareVersion, {});
        // Only an empty image type joins the two versions: main "1.20" and net "3.4" give
        // "1.20/3.4", while "main" gives "1.20" alone.
        const auto net = withNetworkProcessor && imageType.isEmpty() ? getAttributeAsString (Keys::vnFirmwareVersion, {}) : juce::String();
        return net.isEmpty() ? main : main + "/" + net;
    }
    if (withNetworkProcessor && imageType == "net")
        return getAttributeAsString (Keys::vnFirmwareVersion, {});
    // A request for "net" without withNetworkProcessor also ends here, with the warning and an
    // empty text.
    LK_LOG (LogWarning, "Firmware Version requested for unknown image type: %s\n", imageType.toRawUTF8());
    return {};
}

namespace
{
struct VersionNumber
{
    // Wider than the int cap on purpose: 2147483647 * 10 + 9 is computed before it is cut back,
    // and that needs more than 32 bits.
    long long major = 0, minor = 0;
};

/** "major.minor" from `start` on: digits and exactly one dot, nothing else. */
VersionNumber readVersionNumber (const juce::String& text, int start)
{
    VersionNumber number;
    // Points at the part being filled; the dot moves it from major to minor.
    long long* part = &number.major;
    bool dotSeen = false;
    for (auto p = text.getCharPointer() + start; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
        {
            // Capped rather than overflowing: a long run of digits is still a (huge) number.
            *part = juce::jmin (*part * 10 + (c - '0'), (long long) std::numeric_limits<int>::max());
        }
        else if (c == '.' && ! dotSeen)
        {
            dotSeen = true;
            part = &number.minor;
        }
        else
            throw invalidVersion;
    }
    // "12" is refused for want of a dot, and "1.2.3" has already thrown at its second one. "1."
    // passes with a minor of 0.
    if (! dotSeen)
        throw invalidVersion;
    return number;
}

bool startsWithDigit (const juce::String& text)
{
    return juce::CharacterFunctions::isDigit (text[0]);
}
} // namespace

// Positive when a is the newer version, negative when b is. The parts are compared as whole
// numbers, so "1.10" against "1.9" gives 1. Both texts must start with a digit, or both with the
// same letter F or B: "F1.2" against "B1.2" throws, as does "F1.2" against "1.2".
int Wristband::compareVersionTexts (const juce::String& a, const juce::String& b)
{
    if (a.length() < 3 || b.length() < 3)
        throw invalidVersion;
    // Equal texts are settled before their form is checked, so "abc" against "abc" answers 0 and
    // does not throw.
    if (a == b)
        return 0;

    int start = 0;
    if (! startsWithDigit (a) && ! startsWithDigit (b))
    {
        if (a[0] != b[0])
            throw mismatchedVersions;
        if (a[0] != 'F' && a[0] != 'B')
            throw invalidVersion;
        // Skips the letter, which has done its work once both sides are known to share it.
        start = 1;
    }
    else if (startsWithDigit (a) != startsWithDigit (b))
        throw mismatchedVersions;

    const auto left = readVersionNumber (a, start), right = readVersionNumber (b, start);
    // The minor parts count only when the major parts are equal: "2.0" against "1.9" gives 1 from
    // the majors alone.
    const auto difference = left.major != right.major ? left.major - right.major : left.minor - right.minor;
    return (int) juce::jlimit ((long long) -std::numeric_limits<int>::max(), (long long) std::numeric_limits<int>::max(), difference);
}

int Wristband::compareFirmwareVersions (const juce::String& a, const juce::String& b)
{
    return compareVersionTexts (a, b);
}

//==============================================================================
bool Wristband::isClockSetAutomatically()
{
    // A band that does not carry the attribute counts as set automatically.
    return getAttributeAsBoolean (Keys::clockAutoSet, true);
}

void Wristband::setClockSetAutomatically (bool automatic)
{
    setAttributeFromBoolean (Keys::clockAutoSet, automatic);
}

bool Wristband::isAccelPresent()
{
    // The default is false, so a band that has not reported the attribute counts as lacking the
    // part, which also makes isFaultBlockingUpload true.
    return getAttributeAsBoolean (Keys::accelPresent, false);
}

bool Wristband::isFaultBlockingUpload()
{
    // Missing flash does not block an upload; only isHardwareMissing looks at both parts.
    return ! isAccelPresent();
}

bool Wristband::isFlashPresent()
{
    return getAttributeAsBoolean (Keys::flashPresent, false);
}

bool Wristband::isHardwareMissing()
{
    return ! isAccelPresent() || ! isFlashPresent();
}

void Wristband::filterFirmwareImages (juce::Array<FirmwareImageEntry>& images)
{
    // With flash present the list stays whole; without it the "net" images are taken out.
    if (images.isEmpty() || isFlashPresent())
        return;
    // Runs from the end, so that removing an entry does not shift those still to be visited.
    for (int i = images.size(); --i >= 0;)
        if (images.getReference (i).imageType == "net")
            images.remove (i);
}

//==============================================================================
int Wristband::generateOneTimeTokenProtoThread (const juce::String& pin, juce::String& token, bool& success)
{
    return m_webManager.generateOneTimeTokenProtoThread (pin, token, success);
}

bool Wristband::launchSetupPage (const juce::String& token)
{
    return m_webManager.launchSetupPage (token, getImprintState() >= imprintWebSetUp);
}

unsigned int Wristband::getImprintState()
{
    // Without the attribute the state is 0, below the 5 from which a band has an identity.
    return getAttributeAsUInteger (Keys::imprintState, 0);
}

void Wristband::copyIdentityToRequests() { TorvaneAccessTokens::copyIdentityToRequests (*this, m_webManager); }

//==============================================================================
SitRep* Wristband::makeSitRep (WebException* failure)
{
    return makeSitRep (failure, m_pendingChanges);
}

namespace
{
// makeSitRep compares these by pointer and not by text, so refusedChangeKey has to return these
// very constants.
constexpr const char* goalRefusedKey = "GoalTab::goal-refused";
constexpr const char* bandNameRefusedKey = "TorvaneCustomizeTab::band-name-refused";

/** The message naming the change the service turned down, or null when the failure is no
    refusal of a pending change (no answer, the service unavailable, another service). */
const char* refusedChangeKey (const WebException& failure, juce::uint32 pendingChanges)
{
    int flags = 0;
    if (std::strcmp (Device::getWebFailureMessageKey (failure, flags), "NetError::Error-returned-from-VornNet") != 0)
        return nullptr;
    const bool goalService = failure.serviceId == (int) TorvaneServiceId::listDailyGoals
                             || failure.serviceId == Wristband::serviceCreateDailyGoal
                             || failure.serviceId == Wristband::serviceUpdateDailyGoal;
    // The failing service and a pending change must match: a goal service failing while only the
    // band name is pending names no change.
    if (goalService && (pendingChanges & (Wristband::currentGoalChanged | Wristband::futureGoalChanged)) != 0)
        return goalRefusedKey;
    if (failure.serviceId == (int) TorvaneServiceId::setDeviceInfo && (pendingChanges & Wristband::bandNameChanged) != 0)
        return bandNameRefusedKey;
    return nullptr;
}
} // namespace

SitRep* Wristband::makeSitRep (WebException* failure, juce::uint32 pendingChanges)
{
    jassert (failure != nullptr);
    // Copied before the pointer is handed on, because refusedChangeKey reads the failure after the
    // report has been made.
    const WebException copy = failure != nullptr ? *failure : WebException {};
    SitRep* report = nullptr;
    const char* refused = nullptr;
    // This one refusal gets its own text with the number in it. refused stays null here, so the
    // block further down does not replace that text.
    if (failure != nullptr && (failure->serviceId == serviceCreateDailyGoal || failure->serviceId == serviceUpdateDailyGoal)
        && failure->serviceErrorCode == goalBelowCurrentErrorCode)
    {
        const int value = failure->value;
        report = new SitRep (failure);
        report->mode = reportForSettingsTab;
        report->text = translate ("GoalTab::goal-less-than-current %d").replace ("%d", juce::String (value));
        report->thirdText = "GoalTab";
    }
    else
    {
        report = Device::makeSitRep (failure);
        refused = refusedChangeKey (copy, pendingChanges);
    }

    // Applies to reports from both branches: while a change is pending, the user is sent to a
    // settings tab and offered another try.
    if ((pendingChanges & (currentGoalChanged | futureGoalChanged | bandNameChanged)) != 0)
    {
        report->mode = reportForSettingsTab;
        report->webFailure = 0;
        // A refused change is named, so that the user knows what to change, and goes back to the
        // tab that made it; otherwise the goals come first.
        const bool goalTab = refused != nullptr ? refused == goalRefusedKey
                                                : (pendingChanges & (currentGoalChanged | futureGoalChanged)) != 0;
        // With a goal and the band name both pending, a refused name leads to CustomizeTab, while
        // a failure that names no change leads to GoalTab.
        if (refused != nullptr)
            report->text = translate (refused);
        report->text << " " << translate ("ButtonText::TRY AGAIN");
        report->thirdText = goalTab ? "GoalTab" : "CustomizeTab";
    }
    return report;
}

//==============================================================================
bool Wristband::isWebCheckDue()
{
    const auto now = juce::Time::getMillisecondCounter();
    // The unsigned difference holds across a wrap of the millisecond counter. Once the imprint is
    // complete, no check is due however long ago the last one was.
    return getImprintState() < imprintComplete && now - m_lastWebCheckTime > webCheckIntervalMs
           && ! getAccount().events.isWaitingAfterFailedCheck (now);
}

int Wristband::checkWebForChangesProtoThread (juce::String&, bool& changed)
{
    // Hands on m_lastWebCheckTime, the time isWebCheckDue measures its interval from.
    return getAccount().events.checkWebForChangesProtoThread (changed, m_lastWebCheckTime);
}

//==============================================================================
namespace
{
// The one place that ties names to bits. A change added here is picked up by both conversions and
// by the clean-up in setUserInfoProtoThread.
const std::pair<const char*, juce::uint32> pendingChangeNames[] = {
    { Wristband::pendingCurrentGoal, Wristband::currentGoalChanged },
    { Wristband::pendingFutureGoal, Wristband::futureGoalChanged },
    { Wristband::pendingBandName, Wristband::bandNameChanged },
};
} // namespace

juce::uint32 Wristband::changeMaskOf (const juce::NamedValueSet& pendingChanges)
{
    juce::uint32 mask = 0;
    // Only the presence of a name counts, so an entry whose value is false is still pending.
    for (const auto& [name, bit] : pendingChangeNames)
        if (pendingChanges.contains (name))
            mask |= bit;
    return mask;
}

juce::NamedValueSet Wristband::pendingChangesFor (juce::uint32 mask)
{
    juce::NamedValueSet pendingChanges;
    // Bits without a row in the table are dropped, and the value true is only a marker.
    for (const auto& [name, bit] : pendingChangeNames)
        if ((mask & bit) != 0)
            pendingChanges.set (name, true);
    return pendingChanges;
}

int Wristband::syncProfileProtoThread (bool& webFailure)
{
    return getAccount().profile.syncProfileProtoThread (webFailure);
}

int Wristband::setUserInfoProtoThread (juce::NamedValueSet& pendingChanges)
{
    // The set is read afresh on every tick, so a change the user makes while an earlier one
    // is being pushed still goes out in this push or stays for the next.
    auto mask = changeMaskOf (pendingChanges);
    const int result = getAccount().goals.setUserInfoProtoThread (mask);
    // Names whose bit is clear after the call are removed. If a goal and the name were pending and
    // only the name's bit is left, the goal entry goes and the name waits for a later tick.
    // Entries that are not in the table are left alone.
    for (const auto& [name, bit] : pendingChangeNames)
        if ((mask & bit) == 0)
            pendingChanges.remove (name);
    return result;
}

int Wristband::rebuildDesktopDataProtoThread()
{
    return getAccount().desktopData.rebuildDesktopDataProtoThread();
}
} // namespace Linkora
