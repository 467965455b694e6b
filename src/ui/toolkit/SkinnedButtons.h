#pragma once

#include "SkinPainting.h"
#include "ThemeFonts.h"

namespace Linkora
{
/**
    A push button drawn from three-slice image sets, one per state, with a caption. The
    dialog, small and status buttons differ only in their images, font, colours and width
    rule. Message thread.
*/
class ThreeSliceButton : public juce::Button
{
public:
    /** What sets a kind of three-slice button apart. Image names are prefix + slice + "_" +
        state + "_png"; a state without a name has no set of its own and shows the up set. */
    struct Style
    {
        const char* prefix;             // "dialog_button_"
        const char* downState;          // "click" or "down"
        const char* disabledState;      // "inactive", or null
        ThemeFonts::Shared font;
        juce::Colour caption, disabledCaption;
        int padding;                    // added to the caption width
        int minimumWidth;
    };

    ThreeSliceButton (const juce::String& caption, const Style& style);

    /** The slices painted in a state. */
    const ThreeSlice& slicesFor (PaintState state) const { return m_sets.forState (state); }

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    /** The style's font, or the built-in Latin face for a Latin caption (VornFonts::forText). */
    juce::Font captionFont() const;

    Style m_style;
    StateSets<ThreeSlice> m_sets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeSliceButton)
};

/** The button of dialogs: at least 50 wide; no disabled set (a disabled one keeps its face and greys its caption). */
class VornDialogButton : public ThreeSliceButton
{
public:
    explicit VornDialogButton (const juce::String& caption);
};

/** A small button of the settings screens, with an inactive set. */
class VornSmallButton : public ThreeSliceButton
{
public:
    explicit VornSmallButton (const juce::String& caption);
};

/** The button of the status panel. */
class VornStatusButton : public ThreeSliceButton
{
public:
    explicit VornStatusButton (const juce::String& caption);
};

/**
    A button drawn from one image per state (down, over, up), optionally with a caption;
    sized to its up image. Message thread.
*/
class SingleImageButton : public juce::Button
{
public:
    /** Images by name: down, over, up. */
    SingleImageButton (const juce::String& name, const char* down, const char* over, const char* up);

    /** The image painted in a state (disabled shows up). */
    const juce::Image& imageFor (PaintState state) const { return m_images.forState (state); }

    void paintButton (juce::Graphics& g, bool over, bool down) override;

protected:
    StateSets<juce::Image> m_images;
    const juce::Font* m_captionFont = nullptr;  // no caption when null
    juce::Colour m_captionColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleImageButton)
};

/** A dark button with a white caption. */
class VornBlackButton : public SingleImageButton
{
public:
    explicit VornBlackButton (const juce::String& caption);
};

/** The watch list's scroll-up button ("kestrow-up-button"). */
class KestrowUpButton : public SingleImageButton
{
public:
    KestrowUpButton();
};

/** The watch list's scroll-down button ("kestrow-down-button"). */
class KestrowDownButton : public SingleImageButton
{
public:
    KestrowDownButton();
};

/** The round "i" of the wristband screens: lit while the mouse is over it, never pressed. */
class VornInfoButton : public juce::Button
{
public:
    explicit VornInfoButton (const juce::String& name);

    /** The image for the mouse-over flag (the down flag is not shown). */
    const juce::Image& imageFor (bool over) const { return over ? m_over : m_normal; }

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    juce::Image m_normal, m_over;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornInfoButton)
};

/** "Please log in" with a round arrow after it ("login"); the screen sets its size. The
    caption takes two lines, or is drawn smaller, when the size leaves it too little room
    beside the arrow. */
class VornLoginButton : public SingleImageButton
{
public:
    VornLoginButton();

    /** The width that shows the caption at its full size with the arrow after it. */
    int getNaturalWidth() const;
    /** The height the button wants at that width: the arrow's, or two lines of caption where
        one line would shrink it far. */
    int getHeightFor (int width) const;

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    juce::String caption() const;
    juce::Font captionFont (int width, int height, bool& twoLines) const;
};

/** A 30 x 30 button that paints nothing ("invisible"): a click target over a picture. */
class InvisibleButton : public juce::Button
{
public:
    InvisibleButton();

    void paintButton (juce::Graphics&, bool, bool) override {}
};

/**
    A push button with its own font and two three-slice sets (up and down), or single images
    set by the screen. The caption's top is computed on the first paint and kept. Message thread.
*/
class VornSimplePushButton : public juce::Button
{
public:
    VornSimplePushButton (const juce::String& caption, const juce::Font& font, const ThreeSlice& up, const ThreeSlice& down);

    /** Single images in place of the slices; a missing down or over image shows the normal one. */
    void setImages (const juce::Image& normal, const juce::Image& down, const juce::Image& over);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

    /** How opaque a disabled button is drawn. */
    static constexpr float disabledOpacity = 0.4f;

private:
    void paintFace (juce::Graphics& g, bool over, bool down);

    juce::String m_caption;
    juce::Font m_font;
    juce::Image m_normal, m_down, m_over;
    int m_margin = 2;
    int m_textTop = -500;  // not computed yet
    ThreeSlice m_up, m_downSlices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornSimplePushButton)
};
} // namespace Linkora
