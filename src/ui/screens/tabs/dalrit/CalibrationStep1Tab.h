#pragma once

#include "CalibrateSubTab.h"

#include <memory>

namespace Linkora
{
class WrappedText;
class Emped;
class EmpedWorkout;
class VornSmallButton;

/**
    Step 1 of the calibration: the shoe sensor (a chooser only when the unit has several,
    whose last entry renames one), one run or one walk of it, each list with the sensor's
    calibration status, then NEXT. The choice goes into the calibration manager as it is
    made; NEXT is enabled only once a run or a walk is chosen. Message thread.
*/
class CalibrationStep1Tab : public CalibrateSubTab, private juce::ComboBox::Listener
{
public:
    CalibrationStep1Tab (CalibrateTab& owner, int width, int height, const VornTheme* theme);
    ~CalibrationStep1Tab() override;

    /** Rebuilds the step for the attached unit: its sensors, their runs and walks, nothing chosen. */
    void enter() override;
    void buttonClicked (juce::Button* button) override;

    /** The sensor the choosers show: the chooser's when it is shown, else the first that
        wants calibrating (the first sensor when none does). */
    int getChosenSensorIndex() const;

    // The widgets, for the main window's pictures and for tests.
    juce::ComboBox& getSensorChooser() const { return *m_sensorChooser; }
    juce::ComboBox& getRunsChooser() const { return *m_runsChooser; }
    juce::ComboBox& getWalksChooser() const { return *m_walksChooser; }
    juce::Label& getRunsStatus() const { return *m_runsStatus; }
    juce::Label& getWalksStatus() const { return *m_walksStatus; }
    juce::Button& getNextButton() const;
    juce::Button& getLearnMoreButton() const;
    int getMargin() const { return m_margin; }
    void logPlaces() const override;

    /** The status text of a list: calibrated (with the calibration workout's distances) or not. */
    static juce::String calibrationStatusText (bool calibrated, const EmpedWorkout* workout);
    static juce::Colour calibrationStatusColour (bool calibrated);

private:
    void comboBoxChanged (juce::ComboBox* chooser) override;
    void fillSensorChooser();
    void layoutAndFillChoices();
    void setCalibrationStatus (juce::Label& label, bool calibrated, const EmpedWorkout* workout);
    void sensorChosen();
    void workoutChosen (bool run);
    void renameChosen();
    int chooserWidth() const;

    juce::Label* m_header = nullptr;
    std::unique_ptr<WrappedText> m_instruction;
    std::unique_ptr<VornSmallButton> m_nextButton, m_learnMoreButton;
    std::unique_ptr<juce::ComboBox> m_sensorChooser;
    juce::Label* m_runsLabel = nullptr;
    juce::Label* m_runsStatus = nullptr;
    std::unique_ptr<juce::ComboBox> m_runsChooser;
    juce::Label* m_walksLabel = nullptr;
    juce::Label* m_walksStatus = nullptr;
    std::unique_ptr<juce::ComboBox> m_walksChooser;
    std::unique_ptr<WrappedText> m_note;
    int m_margin = 0;
    int m_sensorCount = 0;   // sensors in the chooser when it was filled

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationStep1Tab)
};
} // namespace Linkora
