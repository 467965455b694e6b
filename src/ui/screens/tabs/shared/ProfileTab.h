#pragma once

#include "ui/screens/tabs/LinkoraTab.h"
#include "ui/toolkit/VornTextEditor.h"

namespace Linkora
{
class VornFadingLabel;
class VornLoginButton;
class VornNumberEditor;

/**
    The "profile" tab of the GPS watch and the shoe-sensor unit: the member's user name (or a
    log-in button when the device has none), date of birth and gender as the device holds
    them, the body weight in pounds or kilograms and the distance units the device shows.
    Every edit goes to the attached device at once; there is no save button. The device keeps
    the weight in kilograms; showing it never writes it. Message thread.
*/
class ProfileTab : public LinkoraTab, private VornTextEditorListener, private juce::ComboBox::Listener
{
public:
    static constexpr double poundsPerKilogram = 2.20462262;
    static constexpr double kilogramsPerPound = 0.45359237;

    explicit ProfileTab (const VornTheme* theme);
    ~ProfileTab() override;

    void deviceReady() override;
    void refresh() override { deviceReady(); }
    void enter() override;

    void buttonClicked (juce::Button* button) override;

    VornNumberEditor& getWeightEditor() noexcept { return *m_weightEditor; }
    juce::ComboBox& getWeightUnits() noexcept { return *m_weightUnits; }
    juce::ComboBox& getDistanceUnits() noexcept { return *m_distanceUnits; }
    VornFadingLabel& getWeightNote() noexcept { return *m_weightNote; }
    juce::Button& getLoginButton() noexcept;

    /** The weight text shown for a stored weight in kilograms: whole pounds or kilograms,
        empty for none, for one that rounds to 0 and for one too long for the field. */
    static juce::String weightText (double kilograms, bool inPounds);

private:
    void textEditorTextChanged (VornTextEditor& editor) override;
    void textEditorReturnKeyPressed (VornTextEditor&) override {}
    void textEditorEscapeKeyPressed (VornTextEditor&) override {}
    void textEditorFocusLost (VornTextEditor&) override {}
    void textEditorFontChanged (VornTextEditor&) override {}
    void comboBoxChanged (juce::ComboBox* box) override;

    void layout();
    void showWeight();
    void updateNote();
    bool isWeightEntered() const;
    /** The typed weight in kilograms (0 for an empty field). */
    double typedKilograms() const;
    juce::Label* caption (const char* name, const char* key, int height, juce::Justification justification);
    juce::Label* value (const char* name);

    std::unique_ptr<VornLoginButton> m_loginButton;
    std::unique_ptr<VornNumberEditor> m_weightEditor;
    std::unique_ptr<juce::ComboBox> m_weightUnits, m_distanceUnits;
    std::unique_ptr<VornFadingLabel> m_weightNote;
    juce::Label *m_usernameCaption, *m_usernameValue, *m_weightCaption, *m_distanceCaption, *m_dobCaption, *m_dobValue,
        *m_genderCaption, *m_genderValue;
    bool m_weightInPounds = true;
    bool m_weightEdited = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileTab)
};
} // namespace Linkora
