/*
 * Turns the manager's current choice into display texts, a verdict on typed text and a stored
 * calibration. Workout distances are in kilometres, the manager's bounds in miles and typed text
 * in the workout's unit, so values are converted on the way. apply checks the text, turns it into
 * miles and hands it to the selected sensor as a run or walk calibration, then reads the factor
 * back from the attached unit for the log.
 */
#include "CalibrationChoice.h"

#include "core/Language.h"
#include "core/Log.h"
#include "devices/AttributeKeys.h"
#include "devices/Emped.h"
#include "models/CalibrateManager.h"
#include "ui/screens/ScreenHost.h"

namespace Linkora
{
static constexpr const char* kLogSource = "CalibrationChoice";

EmpedWorkout* CalibrationChoice::getWorkout()
{
    return CalibrateManager::getInstance().getSelectedWorkout();
}

juce::String CalibrationChoice::measuredSentence (const char* key, const EmpedWorkout& workout)
{
    const int unit = workout.getUnits();
    // Kilometres to miles, then miles to the workout's unit: a measured 5 km gives 5 in kilometres
    // and 5000 in metres. The key's text must hold the same placeholder as the format chosen
    // below, or fillNumber returns it without the number.
    const double shown = workout.getMeasuredDistance() * Emped::milesPerKilometre / CalibrationDistance::milesPerUnit (unit);
    return CalibrationDistance::fillNumber (translate (key), unit == CalibrateManager::metres ? "%.0f" : "%.2f", shown,
                                            CalibrationDistance::userDecimalPoint());
}

juce::String CalibrationChoice::entryText (const EmpedWorkout& workout)
{
    return CalibrationDistance::formatEntry (workout.getActualDistance(), workout.getUnits(), CalibrationDistance::userDecimalPoint());
}

CalibrationDistance::Verdict CalibrationChoice::check (const juce::String& text)
{
    const auto* workout = getWorkout();
    // This refusal carries no message, so a caller that shows the reason must test for a missing
    // workout first.
    if (workout == nullptr)
        return { false, {} };
    const auto& manager = CalibrateManager::getInstance();
    return CalibrationDistance::check (text, workout->getUnits(), manager.getMinimumDistance(), manager.getMaximumDistance(),
                                       CalibrationDistance::userDecimalPoint());
}

CalibrationChoice::Outcome CalibrationChoice::apply (const juce::String& text)
{
    const auto* workout = getWorkout();
    if (workout == nullptr)
        return Outcome::nothingChosen;
    if (! check (text).accepted)
        return Outcome::refused;

    // check has already refused blank text, so readMiles's reading of an empty text as 0 does not
    // get here.
    const auto miles = CalibrationDistance::readMiles (text, workout->getUnits(), CalibrationDistance::userDecimalPoint());
    const auto& manager = CalibrateManager::getInstance();
    if (auto* sensor = manager.getSelectedSensor(); sensor != nullptr && miles.has_value())
    {
        const int index = manager.getSelectedWorkoutIndex();
        const bool run = manager.isRunChosen();
        const bool stored = run ? sensor->setRunCalibration (index, *miles) : sensor->setWalkCalibration (index, *miles);
        // The factor as the unit holds it now: what the sensor record wrote, read back.
        const auto unit = getScreenHost().getAttachedDevice();
        const auto key = Keys::shoeSensorLinkKey ((unsigned int) sensor->getLinkSlot(), run ? Keys::linkRunCal : Keys::linkWalkCal);
        LK_LOG (LogInfo, "calibrated %s %d of sensor %u with %.3f miles (%s); %s = %f on the unit\n", run ? "run" : "walk", index,
                (unsigned int) sensor->getRadioId(), *miles, stored ? "stored" : "refused by the sensor record",
                key.toRawUTF8(), unit != nullptr ? unit->getAttributeAsReal (key.toRawUTF8(), -1.0) : -1.0);
    }
    return Outcome::applied;
}
} // namespace Linkora
