#pragma once

#include "ui/toolkit/BodyComponent.h"

namespace Linkora
{
class VornCheckBoxButton;
class VornRadioButton;
class VornTheme;

/**
    The base of every settings page ("tab") of a device body. A tab has the size of its
    theme's tab area and is named by its tab name ("profile", "calibrate"), which the tabbed
    body reports and looks tabs up by. The hooks do nothing here; concrete tabs override what
    they need. The widget factories make labels, check boxes and radio buttons in the tab's
    theme, owned by the tab, with the tab listening to the buttons. Message thread.
*/
class LinkoraTab : public BodyComponent, public juce::Button::Listener
{
public:
    explicit LinkoraTab (const VornTheme* theme, const juce::String& name = {});
    ~LinkoraTab() override;

    void enter() override {}
    void refresh() override {}
    void save() override {}
    void exit() override {}
    /** The device is ready to be edited. */
    virtual void deviceReady() {}

    void buttonClicked (juce::Button*) override {}

    /** A label sized to its text in `font` (height: the font's, truncated, + 2). */
    juce::Label* addLabel (const juce::String& name, const juce::String& text, const juce::Font& font, juce::Colour colour,
                           bool visible = true);
    VornCheckBoxButton* addCheckBox (const juce::String& text, bool on = false, const juce::String& tag = {});
    VornRadioButton* addRadioButton (const juce::String& text, int radioGroupId, bool on, int width);

private:
    juce::OwnedArray<juce::Component> m_widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraTab)
};
} // namespace Linkora
