#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Linkora
{
class VornTheme;

/** Which of the four toggle images (off, off pressed, on, on pressed) shows: by the toggle
    state and the button-down flag, never by the mouse-over flag. */
int toggleImageIndex (bool on, bool down);

/**
    A radio button or check box drawn from the theme's four toggle images, with a caption in
    the theme's font and colours (the default theme's without one). Disabled, the
    image is washed white and the caption drawn at half opacity. Message thread.
*/
class SkinnedToggleButton : public juce::ToggleButton
{
public:
    const std::array<juce::Image, 4>& getImages() const { return m_images; }

protected:
    SkinnedToggleButton (const VornTheme* theme, const juce::String& caption, bool radio);

    /** Draws the state's image at (0, 0) and the disabled wash; sets the caption font and colour. */
    void paintImageAndPrepareCaption (juce::Graphics& g, bool down, juce::Colour on, juce::Colour off);

    const VornTheme* m_theme;
    std::array<juce::Image, 4> m_images;  // off, off pressed, on, on pressed
    juce::Font m_font;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinnedToggleButton)
};

/** A radio button; with a wrap width above 0 its caption wraps onto further lines. */
class VornRadioButton : public SkinnedToggleButton
{
public:
    VornRadioButton (const VornTheme* theme, const juce::String& caption, int groupId, bool on, int wrapWidth);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    int m_textWrap = 0;  // 0: one line

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornRadioButton)
};

/** A check box with a tag text the screen reads back. */
class VornCheckBoxButton : public SkinnedToggleButton
{
public:
    VornCheckBoxButton (const VornTheme* theme, const juce::String& caption, bool on, const juce::String& tag);

    const juce::String& getTag() const { return m_tag; }

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    juce::String m_tag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornCheckBoxButton)
};
} // namespace Linkora
