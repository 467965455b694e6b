#pragma once

#include "VornNumberEditor.h"
#include "devices/Device.h"
#include "devices/VornObjectPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace Linkora
{
class VornTheme;

/**
    Edits one lap setting of the attached device: a number and, to its right, the units it is
    in (miles, kilometres, metres or minutes). The device's two unsigned attributes are the
    truth: the value (metres, or seconds for minutes) is written on every accepted keystroke
    and units change, and the widget reloads from them on return, escape and focus loss.
    Without exactly one device attached nothing is written. Message thread only.

    The widget knows no window: its owner tells it where the attached device comes from.
*/
class LapEditor : public juce::Component, private juce::ComboBox::Listener, private VornTextEditorListener
{
public:
    /** Answers the one attached device, or none; asked afresh at each read and write, and
        the device is held only for that one operation. */
    using DeviceSource = std::function<VornObjectPtr<Device>()>;

    /** Reads nothing from the device: the owner calls updateFromDevice once one is known.
        Without a source (a picture of the widget) there is never a device. */
    LapEditor (const VornTheme* theme, const char* valueKey, int defaultValue, const char* unitsKey, int defaultUnits,
               DeviceSource attachedDevice = {});
    ~LapEditor() override;

    /** Reloads the units and the number from the current device; a device without a value
        (or with 0) gets the defaults written. */
    void updateFromDevice();

    /** The range check the number editor consults for every proposed text. */
    bool isValueAcceptable (double number) const;

    VornNumberEditor& getValueEditor() noexcept { return *m_valueEditor; }
    juce::ComboBox& getUnitsCombo() noexcept { return *m_unitsCombo; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorTextChanged (VornTextEditor& editor) override;
    void textEditorReturnKeyPressed (VornTextEditor&) override { updateFromDevice(); }
    void textEditorEscapeKeyPressed (VornTextEditor&) override { updateFromDevice(); }
    void textEditorFocusLost (VornTextEditor&) override { updateFromDevice(); }
    void textEditorFontChanged (VornTextEditor&) override {}

    VornObjectPtr<Device> attachedDevice() const;
    /** The editor's digit limits for the units; the number shown again under them. */
    void applyDigits (int units);
    int selectedUnits() const { return m_unitsCombo->getSelectedItemIndex(); }
    double shownNumber() const { return m_valueEditor->getValue().value_or (0.0); }

    const DeviceSource m_attachedDevice;
    const juce::String m_valueKey, m_unitsKey;
    const int m_defaultValue, m_defaultUnits;
    std::unique_ptr<juce::ComboBox> m_unitsCombo;
    std::unique_ptr<VornNumberEditor> m_valueEditor;
    int m_units;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LapEditor)
};
} // namespace Linkora
