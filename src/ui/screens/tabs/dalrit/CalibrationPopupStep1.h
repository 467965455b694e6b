#pragma once

#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/VornTextEditor.h"

#include <memory>

namespace Linkora
{
class WrappedText;

/**
    The calibration in one box, offered when exactly one shoe sensor wants calibrating: it
    takes that sensor's first run (its first walk when a run already calibrates it), shows
    what the sensor measured and takes the real distance as step 2 does. APPLY ends it with
    2 once the distance is accepted and handed to the sensor record; CANCEL with 1.

    The unit's records can change under the box (a second sync rebuilds them): with no
    sensor or no workout to calibrate, the box ends with CANCEL and says so in the log,
    instead of reading a list that is empty. Message thread.
*/
class CalibrationPopupStep1 : public ModalBox, private juce::ComboBox::Listener, private VornTextEditorListener
{
public:
    explicit CalibrationPopupStep1 (juce::Component* owner);
    ~CalibrationPopupStep1() override;

    /** The measured-distance sentence's key for a run or a walk in a unit. */
    static const char* getMeasuredHeaderKey (bool run, int unit);

    /** Ends at once with CANCEL when there was nothing to calibrate when it was made. */
    int runModal() override;

    void paintContent (juce::Graphics&) override {}
    void visibilityChanged() override;
    void buttonClicked (juce::Button* button) override;

    // The widgets, for pictures and tests.
    VornTextEditor& getDistanceEntry() const { return *m_distanceEntry; }
    juce::ComboBox& getUnitChooser() const { return *m_unitChooser; }
    juce::ComboBox* getRunsChooser() const { return m_runsChooser.get(); }
    WrappedText& getHeader() const { return *m_header; }
    WrappedText& getInstruction() const { return *m_instruction; }
    WrappedText& getMessage() const { return *m_message; }
    bool hasNothingToCalibrate() const { return m_nothingToCalibrate; }

    /** What APPLY (or Return) does; ends the box unless the distance is refused. */
    void apply();

private:
    void comboBoxChanged (juce::ComboBox* chooser) override;
    void textEditorTextChanged (VornTextEditor& editor) override;
    void textEditorReturnKeyPressed (VornTextEditor&) override { apply(); }
    void textEditorEscapeKeyPressed (VornTextEditor&) override {}
    void textEditorFocusLost (VornTextEditor&) override {}
    void textEditorFontChanged (VornTextEditor&) override {}
    void mouseDown (const juce::MouseEvent& e) override;

    void refreshFromWorkout (bool resetEntry);
    void showDistanceMessage();
    void layoutControls();
    void endWithNothingToCalibrate (const char* why);

    std::unique_ptr<WrappedText> m_header, m_instruction;
    std::unique_ptr<juce::Label> m_runsLabel;
    std::unique_ptr<juce::ComboBox> m_runsChooser;
    std::unique_ptr<VornTextEditor> m_distanceEntry;
    std::unique_ptr<juce::ComboBox> m_unitChooser;
    std::unique_ptr<WrappedText> m_message;
    juce::String m_lastEntryText;
    bool m_nothingToCalibrate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPopupStep1)
};
} // namespace Linkora
