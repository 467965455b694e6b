#pragma once

#include "CalibrateSubTab.h"
#include "ui/toolkit/VornTextEditor.h"

#include <memory>

namespace Linkora
{
class WrappedText;
class EmpedWorkout;
class VornSmallButton;

/**
    Step 2 of the calibration: how far the sensor measured the chosen run or walk, the real
    distance typed in miles, kilometres or metres, and APPLY, which hands a distance the
    bounds accept to the sensor record and goes back to step 1. A refused distance is said
    why, selected and beeped at; nothing is stored. Message thread.
*/
class CalibrationStep2Tab : public CalibrateSubTab, private juce::ComboBox::Listener, private VornTextEditorListener
{
public:
    CalibrationStep2Tab (CalibrateTab& owner, int width, int height, const VornTheme* theme);
    ~CalibrationStep2Tab() override;

    /** Shows the chosen workout, or goes back to step 1 when none is chosen. */
    void enterStep() override;
    void buttonClicked (juce::Button* button) override;

    /** The message key of the measured-distance sentence for a run or a walk in a unit. */
    static const char* getMeasuredHeaderKey (bool run, int unit);

    // The widgets, for pictures and tests.
    VornTextEditor& getDistanceEntry() const { return *m_distanceEntry; }
    juce::ComboBox& getUnitChooser() const { return *m_unitChooser; }
    WrappedText& getHeader() const { return *m_header; }
    WrappedText& getInstruction() const { return *m_instruction; }
    WrappedText& getMessage() const { return *m_message; }
    juce::Button& getApplyButton() const;
    juce::Button& getBackButton() const;
    void logPlaces() const override;

private:
    void comboBoxChanged (juce::ComboBox* chooser) override;
    void textEditorTextChanged (VornTextEditor&) override {}
    void textEditorReturnKeyPressed (VornTextEditor&) override { apply(); }
    void textEditorEscapeKeyPressed (VornTextEditor&) override {}
    void textEditorFocusLost (VornTextEditor&) override {}
    void textEditorFontChanged (VornTextEditor&) override {}

    void refreshFromWorkout (bool resetEntry);
    void showDistanceMessage();
    void layoutControls();
    void apply();

    std::unique_ptr<WrappedText> m_header;
    std::unique_ptr<WrappedText> m_instruction;
    std::unique_ptr<VornTextEditor> m_distanceEntry;
    std::unique_ptr<juce::ComboBox> m_unitChooser;
    std::unique_ptr<WrappedText> m_message;
    std::unique_ptr<VornSmallButton> m_applyButton, m_backButton;
    juce::String m_lastEntryText;
    bool m_distanceRefused = false;
    int m_margin = 22;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationStep2Tab)
};
} // namespace Linkora
