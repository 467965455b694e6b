#pragma once

#include "web/TorvaneWebRecords.h"

#include <juce_core/juce_core.h>
#include <functional>

namespace Linkora
{
class Device;
class TorvaneAccessTokens;
} // namespace Linkora

namespace VornPluginCommon
{
class VornAttributeSet;
} // namespace VornPluginCommon

namespace Linkora
{

/** What both wristband generations do the same way around an activity sync. Message thread. */
namespace WristbandSyncSteps
{
/** Before an upload: hands the band's identity to the requests and puts back a band clock
    that has never been set. False (logged) while the band is still being imprinted: such a
    band has nothing to upload yet. */
bool prepareUpload (Device& band, TorvaneAccessTokens& tokens);

/** Keeps the member's upm id from the sync parameters on the band and logs them. */
void takeSyncParams (Device& band, const SyncParams& params);
/** Posts "readWorkouts" from the offset and the time stamp (milliseconds) on. */
void startReadWorkouts (Device& band, juce::uint32 lso, juce::int64 lstsMs);
/** A new "convertWorkouts" input with the offset, time stamp, time zone and firmware. */
VornPluginCommon::VornAttributeSet* newConvertInput (Device& band, juce::uint32 lso, juce::int64 lstsMs);

/** With the option "save-raw", the band's "workout.raw" into the session folder. */
void saveRawWorkouts (const Device& band);
/** With "read-workouts-file" set, puts that file of the data folder on the band as its raw
    samples, in place of a read (logged either way); true when it did. */
bool loadSamplesFromFile (Device& band);
/** With the option "save-XML", each "workout.N.json" into the session folder. */
void saveWorkoutJsonFiles (const Device& band);
} // namespace WristbandSyncSteps

/**
    The bar of an activity sync: the time each phase is expected to take, and the value
    shown, which only ever rises during one run. Message thread.
*/
struct SyncProgress
{
    /** The fixed phases: the sync parameters at the start, the end of the run. */
    static constexpr double syncParamsPhaseMs = 2500.0, endPhaseMs = 2000.0;

    double readEstimateMs = 0.0, convertEstimateMs = 0.0;
    double shown = 0.0;

    double totalMs() const { return readEstimateMs + syncParamsPhaseMs + endPhaseMs + convertEstimateMs; }
    /** Shows `p` (at most 1) when it is above what the bar shows. */
    void show (double p);
};
} // namespace Linkora
