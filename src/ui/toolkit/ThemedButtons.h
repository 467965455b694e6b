#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class VornTheme;

/**
    A button whose whole look (caption, images, colours, size) is its theme's. Binding to a
    theme gives the button its texts and size from the theme; the theme must outlive the
    button. Message thread.
*/
class VornThemedButton : public juce::Button
{
public:
    VornThemedButton (const VornTheme* theme, const juce::String& name, const juce::String& caption,
                      const juce::String& secondCaption);

    /** Binds to a theme and lets it apply its texts; the theme it already has does nothing.
        A button bound to none wears the default theme. */
    void setTheme (const VornTheme* theme);
    const VornTheme& getTheme() const;

    /** The caption shown while the button is toggled on. */
    const juce::String& getSecondCaption() const { return m_secondCaption; }
    void setSecondCaption (const juce::String& caption) { m_secondCaption = caption; }

    void paintButton (juce::Graphics& g, bool over, bool down) override;

protected:
    const VornTheme* m_theme = nullptr;
    int m_tag = 0;  // free for the screens
    juce::String m_secondCaption;
    juce::String m_extraText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornThemedButton)
};

/** A themed button of the main window's footer. */
class VornFooterButton : public VornThemedButton
{
public:
    using VornThemedButton::VornThemedButton;

    /** A font the screen may give the caption; the theme decides whether it is used. */
    const juce::Font& getFont() const { return m_font; }
    void setFont (const juce::Font& font) { m_font = font; repaint(); }

private:
    juce::Font m_font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornFooterButton)
};

/** The footer button that opens and closes the drawer; it toggles. */
class VornDrawerButton : public VornFooterButton
{
public:
    VornDrawerButton (const juce::String& name, const VornTheme* theme);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornDrawerButton)
};

/** A row of the side navigation: the translated message key beside the theme's icon. */
class ThemedSideNavButton : public VornThemedButton
{
public:
    ThemedSideNavButton (const juce::String& messageKey, const VornTheme* theme);

    /** Draws in another theme, sized as that theme's side-navigation buttons are. */
    void applyTheme (const VornTheme* theme);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemedSideNavButton)
};
} // namespace Linkora
