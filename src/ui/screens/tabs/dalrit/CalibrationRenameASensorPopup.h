#pragma once

#include "ui/toolkit/ModalBox.h"
#include "ui/toolkit/VornTextEditor.h"

#include <memory>

namespace Linkora
{
class WrappedText;

/**
    Renames a shoe sensor: choose it, type the new name (at most 32 characters), APPLY. A
    name of blanks only, or one that another listed sensor already has, is refused. APPLY
    ends the box with 2 once the manager's list and the sensor record carry the new name;
    CANCEL with 1; a sensor gone meanwhile ends it with CANCEL (logged). Message thread.
*/
class CalibrationRenameASensorPopup : public ModalBox, private juce::ComboBox::Listener, private VornTextEditorListener
{
public:
    static constexpr int maxNameLength = 32;

    explicit CalibrationRenameASensorPopup (juce::Component* owner);
    ~CalibrationRenameASensorPopup() override;

    void paintContent (juce::Graphics&) override {}
    void visibilityChanged() override;
    void buttonClicked (juce::Button* button) override;

    /** Whether a trimmed new name may be given to the sensor at `index` of the list. */
    static bool isNameAcceptable (const juce::String& trimmedName, int index, const juce::StringArray& names);

    // The widgets, for pictures and tests.
    juce::ComboBox& getSensorChooser() const { return *m_sensorChooser; }
    VornTextEditor& getNameField() const { return *m_nameField; }
    juce::Label& getSerialLabel() const { return *m_serialLabel; }
    WrappedText& getMessage() const { return *m_message; }

    /** What APPLY (or Return) does. */
    void apply();

private:
    void comboBoxChanged (juce::ComboBox* chooser) override;
    void textEditorTextChanged (VornTextEditor&) override {}
    void textEditorReturnKeyPressed (VornTextEditor&) override { apply(); }
    void textEditorEscapeKeyPressed (VornTextEditor&) override {}
    void textEditorFocusLost (VornTextEditor&) override {}
    void textEditorFontChanged (VornTextEditor&) override {}

    std::unique_ptr<WrappedText> m_header;
    std::unique_ptr<juce::ComboBox> m_sensorChooser;
    std::unique_ptr<VornTextEditor> m_nameField;
    std::unique_ptr<juce::Label> m_nameLabel, m_serialLabel;
    std::unique_ptr<WrappedText> m_message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationRenameASensorPopup)
};
} // namespace Linkora
