#pragma once

#include "ui/screens/tabs/LinkoraTab.h"

#include <memory>

namespace Linkora
{
class ImageComponent;
class LineWithLink;

/**
    The profile tab of both wristband generations. It edits nothing: it shows the member's
    first name, height, weight, date of birth and gender as the band holds them, beside a
    picture of the band, and links to the member's page on the web service, where the
    profile is edited. Message thread.
*/
class TorvaneProfileTab : public LinkoraTab, private juce::Label::Listener
{
public:
    explicit TorvaneProfileTab (const VornTheme* theme);
    ~TorvaneProfileTab() override;

    void deviceReady() override;
    void enter() override { deviceReady(); }
    void buttonClicked (juce::Button* button) override;

    /** A height in centimetres as feet and inches: 180 gives 5' 11", 182.88 gives "6' ". */
    static juce::String formatFeetAndInches (double centimetres);
    /** Kilograms in pounds, rounded to the nearest whole number (ties to even). */
    static juce::String formatWeight (double kilograms, bool inPounds);

    juce::Label& getUsernameValue() { return *m_usernameValue; }
    juce::Label& getHeightValue() { return *m_heightValue; }
    juce::Label& getWeightValue() { return *m_weightValue; }
    juce::Label& getDobValue() { return *m_dobValue; }
    juce::Label& getGenderValue() { return *m_genderValue; }
    juce::Label& getDobCaption() { return *m_dobCaption; }
    juce::Label& getPoundsLabel() { return *m_poundsLabel; }
    juce::Label& getKilogramsLabel() { return *m_kilogramsLabel; }
    juce::Label& getHeightUnitsLabel() { return *m_heightUnitsLabel; }
    LineWithLink& getEditProfileLink() { return *m_editProfileLink; }

private:
    void labelTextChanged (juce::Label* label) override;
    void layoutControls();

    juce::Font m_valueFont;
    std::unique_ptr<ImageComponent> m_picture;
    juce::Label* m_usernameCaption = nullptr;
    juce::Label* m_usernameValue = nullptr;
    juce::Label* m_heightCaption = nullptr;
    juce::Label* m_heightValue = nullptr;
    juce::Label* m_heightUnitsLabel = nullptr;
    juce::Label* m_weightCaption = nullptr;
    juce::Label* m_weightValue = nullptr;
    juce::Label* m_poundsLabel = nullptr;
    juce::Label* m_kilogramsLabel = nullptr;
    juce::Label* m_dobCaption = nullptr;
    juce::Label* m_dobValue = nullptr;
    juce::Label* m_genderCaption = nullptr;
    juce::Label* m_genderValue = nullptr;
    std::unique_ptr<LineWithLink> m_editProfileLink;
    bool m_weightInPounds = false, m_heightInFeet = false;
    double m_weight = 0.0, m_height = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneProfileTab)
};
} // namespace Linkora
