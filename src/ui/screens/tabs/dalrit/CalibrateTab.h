#pragma once

#include "ui/screens/tabs/LinkoraTab.h"

#include <memory>

namespace Linkora
{
class CalibrateSubTab;
class CalibrationStep1Tab;
class CalibrationStep2Tab;

/**
    The shoe-sensor unit's calibration tab ("calibrate"): two steps shown one at a time, the
    choice of a sensor and a recorded run or walk, then the distance it really was. The choice
    lives in the calibration manager, the sensors in the attached unit. Message thread.
*/
class CalibrateTab : public LinkoraTab
{
public:
    /** The tab's name, by which the main window finds it. */
    static constexpr const char* tabName = "calibrate";

    explicit CalibrateTab (const VornTheme* theme);
    ~CalibrateTab() override;

    void deviceReady() override;
    /** Rebuilds both steps and shows the first. */
    void enter() override;
    void exit() override;
    void visibilityChanged() override;

    /** Rebuilds both steps and shows step 1 (the drawer closing, an accepted calibration). */
    void showFirstStep();
    /** The drawer closed or opens anew: the calibration starts again from its first step. */
    void startOver() override { showFirstStep(); }
    /** Makes step 0 or 1 the visible step, without rebuilding it, and enters it. */
    void showStep (int index);
    int getCurrentStep() const { return m_currentStep; }

    CalibrationStep1Tab& getStep1() const { return *m_step1; }
    CalibrationStep2Tab& getStep2() const { return *m_step2; }

private:
    CalibrateSubTab& step (int index) const;

    std::unique_ptr<CalibrationStep1Tab> m_step1;
    std::unique_ptr<CalibrationStep2Tab> m_step2;
    int m_currentStep = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrateTab)
};
} // namespace Linkora
