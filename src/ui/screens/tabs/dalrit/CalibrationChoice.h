#pragma once

#include "CalibrationDistance.h"

namespace Linkora
{
class EmpedWorkout;

/**
    The calibration that the manager's current choice (sensor, run or walk, workout) stands
    for, as step 2 and the one-box calibration use it: the workout, the sentence of what the
    sensor measured, the entry's distance and its check, and handing an accepted distance to
    the sensor record. Every call looks the choice up afresh: the unit's records may have been
    rebuilt, or the unit gone, since the screen was shown. Message thread.
*/
class CalibrationChoice
{
public:
    /** The chosen workout; null when nothing (or nothing that still exists) is chosen. */
    static EmpedWorkout* getWorkout();

    /** The translated sentence of the key with the measured distance in the workout's unit. */
    static juce::String measuredSentence (const char* key, const EmpedWorkout& workout);

    /** The workout's actual distance as the entry shows it. */
    static juce::String entryText (const EmpedWorkout& workout);

    /** The typed text checked against the chosen workout's bounds; refused without one. */
    static CalibrationDistance::Verdict check (const juce::String& text);

    enum class Outcome
    {
        nothingChosen,   // the workout is gone: nothing stored
        refused,         // outside the bounds (or not a number): nothing stored
        applied          // handed to the sensor record
    };

    /** Calibrates the chosen sensor's chosen run or walk with the typed distance. */
    static Outcome apply (const juce::String& text);
};
} // namespace Linkora
