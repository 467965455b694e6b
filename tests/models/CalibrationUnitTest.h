#pragma once

// The shoe-sensor unit of the calibration scenario with its sensors listed by the calibration
// manager; the manager goes with the test, so that no test sees the sensors of the one before.

#include "DalritTestSupport.h"
#include "models/CalibrateManager.h"

namespace Linkora::Test
{
class CalibrationUnitTest : public SimulatedDeviceTest
{
protected:
    void TearDown() override
    {
        CalibrateManager::deleteInstance();
        SimulatedDeviceTest::TearDown();
    }

    /** The calibration unit with its workouts collected and its sensors listed as when the
        workouts were fresh; null when it is not ready. */
    Dalrit* plugInCalibrationUnit()
    {
        plugIn ("dalrit-shoe-calibration", {});
        auto* unit = getReadyDalrit();
        if (unit != nullptr)
        {
            unit->collectWorkouts();
            CalibrateManager::getInstance().loadSensors (*unit, scenarioNow);
        }
        return unit;
    }

    /** When the scenario's workouts were fresh: every sensor of the calibration unit is listed. */
    static inline const juce::Time scenarioNow { 2024, 5, 10, 12, 0 };
};
} // namespace Linkora::Test
