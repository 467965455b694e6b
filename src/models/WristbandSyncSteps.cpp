/*
 * Moves an activity sync's data through attributes of the band that is passed in, so the functions
 * share state through that band and keep none of their own. Sync parameters come first, then the
 * raw samples, read by the band's "readWorkouts" command or loaded from a file, and after that the
 * input for the conversion. The two save functions copy what the attributes hold at that moment,
 * so call them once the step that fills the attribute has ended. SyncProgress stands apart and
 * remembers the last value shown on the bar.
 */
#include "WristbandSyncSteps.h"

#include "TorvaneAccessTokens.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/ResumableRoutine.h"
#include "core/TimeHelpers.h"
#include "core/TimeZone.h"
#include "core/UserInterface.h"
#include "devices/Device.h"
#include "devices/TorvaneDevice.h"
#include "vorn/VornAttributeSet.h"

#include <cstring>

namespace Linkora
{
static constexpr const char* kLogSource = "WristbandSync";

namespace
{
constexpr unsigned int imprintComplete = 100, imprintClockCheck = 2;
// The band's clock starts in the year 2000 when it has never been set.
constexpr juce::uint32 year2000Start = 946684800, year2001Start = 978307200;
} // namespace

// The imprint state decides twice. At 0 to 2 the clock is left alone and the result is false; at 3
// to 99 the clock is checked but the result is still false; from 100 on the clock is checked and
// the upload may go ahead.
bool WristbandSyncSteps::prepareUpload (Device& band, TorvaneAccessTokens& tokens)
{
    tokens.copyIdentityToRequest();
    const auto imprint = band.getAttributeAsUInteger ("athlete.1.imprint-state", 0);
    if (imprint > imprintClockCheck)
    {
        TorvaneDevice clockAccess (&band);
        auto clock = clockAccess.getClock();
        // The range is half open: 946684800 counts as unset and 978307200 does not. A clock that
        // ran on for months from its start value is therefore still recognised.
        if (clock.seconds >= year2000Start && clock.seconds < year2001Start)
        {
            LK_LOG (2, "Time on device is not set, resetting.\n");
            clockAccess.setLocalTime (clock);
        }
    }
    if (imprint < imprintComplete)
    {
        LK_LOG (3, "In imprinting state.  Skipping upload workouts\n");
        return false;
    }
    return true;
}

void WristbandSyncSteps::takeSyncParams (Device& band, const SyncParams& params)
{
    // Written without a test for an empty id, so pass the parameters of a call that succeeded.
    band.setAttributeFromString ("athlete.1.upm-id", params.upmid);
    LK_LOG (3, "Sync Params: result  = %s\n", params.result.toRawUTF8());
    LK_LOG (3, "Sync Params: errorCode  = %s\n", params.error.toRawUTF8());
    LK_LOG (4, " Sync Params: vornnet id = %s\n", params.vornnetid.toRawUTF8());
    LK_LOG (4, " Sync Params: upm id = %s\n", params.upmid.toRawUTF8());
    LK_LOG (3, "Sync Params: LSO  = %d\n", (int) params.lastSyncOffset);
    LK_LOG (3, "Sync Params: LSTS = %lld\n", (long long) params.lastSyncTimeStamp);
}

void WristbandSyncSteps::startReadWorkouts (Device& band, juce::uint32 lso, juce::int64 lstsMs)
{
    auto* input = new VornPluginCommon::VornAttributeSet (VornAccess_All);
    input->setAttributeFromUInteger ("sample.lso", lso, VornAccess_All);
    // The command takes whole seconds in a signed 32-bit attribute: 1700000000500 ms becomes
    // 1700000000, the fraction being cut off.
    input->setAttributeFromSInteger ("sample.lsts", (int) (juce::int32) (lstsMs / 1000), VornAccess_All);
    // A full store takes its time: a quarter of a second per stored record, on top of a base.
    const auto stored = band.getAttributeAsUInteger ("workout.storage.used", 0);
    // Integer division: fewer than 250 stored records add nothing and give 240000, while 1000
    // records give (4 + 60) * 1000 + 180000 = 244000.
    band.startCommand ("readWorkouts", input, (stored / 250 + 60) * 1000 + 180000);
}

VornPluginCommon::VornAttributeSet* WristbandSyncSteps::newConvertInput (Device& band, juce::uint32 lso, juce::int64 lstsMs)
{
    // No pointer to the set is kept here, so the caller has to pass it on or delete it.
    auto* input = new VornPluginCommon::VornAttributeSet (VornAccess_All);
    input->setAttributeFromUInteger ("convert.lso", lso, VornAccess_All);
    input->setAttributeFromSInteger ("convert.lsts", (int) (juce::int32) (lstsMs / 1000), VornAccess_All);
    input->setAttributeFromText ("convert.tzid", resolveTimeZoneId().toRawUTF8(), VornAccess_All);
    input->setAttributeFromText ("convert.fwversion", band.getFirmwareVersion ("main", 0).toRawUTF8(), VornAccess_All);
    return input;
}

bool WristbandSyncSteps::loadSamplesFromFile (Device& band)
{
    const auto name = Options::getInstance()->getStringOption ("read-workouts-file");
    if (name.isEmpty())
        return false;
    const auto path = getAppDataDirectory() + name;
    // False is returned both without the option and when the file cannot be taken, so a caller can
    // fall back to a read from the band in either case.
    if (! band.setWorkoutRawFromFile (juce::File (path)))
    {
        LK_LOG (2, "unable to set workout.raw property from file: %s", path.toRawUTF8());
        return false;
    }
    LK_LOG (3, "Workout set from file: %s\n", name.toRawUTF8());
    return true;
}

void WristbandSyncSteps::saveRawWorkouts (const Device& band)
{
    if (! Options::getInstance()->getBoolOption ("save-raw"))
        return;
    auto value = band.getAttributeValue ("workout.raw");
    if (value == nullptr)
        return;
    // The file is replaced whole, so a second sync in the same session folder leaves only its own
    // samples there.
    juce::File (getSessionDirectory()).getChildFile ("workouts.bin").replaceWithData (value->getData(), value->getSize());
}

void WristbandSyncSteps::saveWorkoutJsonFiles (const Device& band)
{
    if (! Options::getInstance()->getBoolOption ("save-XML"))
        return;
    const auto count = band.getAttributeAsUInteger ("workout.count", 0);
    // Attribute numbers start at 1 and include the count: with a count of 2, "workout.1.json" and
    // "workout.2.json" are written as workout1.json and workout2.json. A missing one is skipped
    // without ending the loop.
    for (juce::uint32 n = 1; n <= count; ++n)
    {
        const auto name = "workout." + juce::String (n) + ".json";
        auto value = band.getAttributeValue (name.toRawUTF8());
        if (value == nullptr)
            continue;
        // Up to the first zero byte: the plug-in's texts may carry their terminator.
        const auto* data = value->getData();
        const size_t size = strnlen (data, value->getSize());
        juce::File (getSessionDirectory()).getChildFile ("workout" + juce::String (n) + ".json").replaceWithData (data, size);
    }
}

//==============================================================================
void SyncProgress::show (double p)
{
    if (p <= shown)
        return;  // the bar only rises
    // The capped value is what gets remembered: 1.2 is kept as 1.0. A new run has to start with
    // `shown` at 0, or the bar stands still until it passes the old value.
    shown = juce::jmin (1.0, p);
    getUserInterface().setProgress (shown);
}

//==============================================================================
} // namespace Linkora
