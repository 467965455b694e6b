/*
 * Gives a settings page its theme, name and size, and makes the labels and buttons that the page
 * owns. Buttons report clicks to the tab itself, so a concrete tab handles them by overriding
 * buttonClicked().
 */
#include "LinkoraTab.h"
#include "ui/toolkit/ToggleButtons.h"
#include "ui/toolkit/VornTheme.h"
#include "ui/toolkit/ThemeFonts.h"

namespace Linkora
{
LinkoraTab::LinkoraTab (const VornTheme* theme, const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setTheme (theme);
    setName (name);
    // The size comes from the theme, which must therefore be set first.
    setSize (getTheme().getBodyBounds().getWidth(), getTheme().getBodyBounds().getHeight());
}

LinkoraTab::~LinkoraTab()
{
    // The widgets go before the tab they listen to.
    m_widgets.clear();
}

juce::Label* LinkoraTab::addLabel (const juce::String& name, const juce::String& text, const juce::Font& font, juce::Colour colour,
                                   bool visible)
{
    auto* asLabel = new juce::Label (name, text);
    // The array owns the widget, so the returned pointer stays valid through a derived tab's
    // destructor and must not be deleted by the caller.
    m_widgets.add (asLabel);
    // The width set below is that of the bare text, which would not fit inside a border.
    asLabel->setBorderSize ({ 0, 0, 0, 0 });
    asLabel->setFont (font);
    asLabel->setColour (juce::Label::textColourId, colour);
    asLabel->setJustificationType (juce::Justification::centredLeft);
    asLabel->setSize (font.getStringWidth (text), ThemeFonts::oneLineLabelHeight (font, text, 2));
    addChildComponent (asLabel);
    asLabel->setVisible (visible);
    return asLabel;
}

VornCheckBoxButton* LinkoraTab::addCheckBox (const juce::String& text, bool on, const juce::String& tag)
{
    auto* box = new VornCheckBoxButton (&getTheme(), text, on, tag);
    m_widgets.add (box);
    // A click leaves the keyboard focus where it is; a tab that wants otherwise turns this on
    // itself, as ClockTab does.
    box->setWantsKeyboardFocus (false);
    box->addListener (this);
    addAndMakeVisible (box);
    return box;
}

VornRadioButton* LinkoraTab::addRadioButton (const juce::String& text, int radioGroupId, bool on, int width)
{
    auto* button = new VornRadioButton (&getTheme(), text, radioGroupId, on, width);
    m_widgets.add (button);
    button->setWantsKeyboardFocus (false);
    button->addListener (this);
    addAndMakeVisible (button);
    return button;
}
} // namespace Linkora
