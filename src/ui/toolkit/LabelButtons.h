#pragma once

#include "ThemeFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    A caption that works as a button: drawn in its colour, or its over colour under the
    mouse, optionally underlined; sized to its caption. Message thread.
*/
class VornLabelButton : public juce::Button
{
public:
    VornLabelButton (const juce::String& caption, const juce::Font& font, juce::Colour colour, juce::Colour overColour,
                     bool underline);

    void setWidth (int width) { setSize (width, getHeight()); }
    void setHeight (int height) { setSize (getWidth(), height); }
    juce::Justification getJustification() const { return m_justification; }
    void setJustification (juce::Justification justification) { m_justification = justification; repaint(); }
    /** How many lines the caption may take, broken between words, where one line is wider
        than the button (1 by default: the caption is drawn in one line whatever its width). */
    void setMaximumLines (int lines) { m_maximumLines = juce::jmax (1, lines); repaint(); }
    /** Whether a line is drawn under the caption. */
    void setUnderline (bool underline) { m_underline = underline; repaint(); }
    /** The caption's font; the button keeps its size. */
    void setFont (const juce::Font& font) { m_font = font; repaint(); }
    const juce::Font& getFont() const { return m_font; }
    /** The width of the caption in one line. */
    int getCaptionWidth() const { return m_font.getStringWidth (getButtonText()); }

    void paintButton (juce::Graphics& g, bool over, bool down) override;

protected:
    juce::Font m_font;
    juce::Colour m_colour, m_overColour;
    bool m_underline;
    juce::Justification m_justification { 33 };
    int m_maximumLines = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornLabelButton)
};

/**
    A web link: a label button that opens its address in the default browser when clicked.
    It is its own listener; that entry is added at most once and removed only when present.
*/
class Link : public VornLabelButton, public juce::Button::Listener
{
public:
    Link (const juce::String& url, const juce::String& caption, const juce::Font& font, juce::Colour colour, juce::Colour overColour);
    ~Link() override;

    /** As juce::Button's, except that the link's own entry is added at most once. */
    void addListener (juce::Button::Listener* listener);
    /** As juce::Button's, except that the link's own entry is removed only when present. */
    void removeListener (juce::Button::Listener* listener);

    bool isListeningToItself() const { return m_selfListening; }

protected:
    /** Opens the address (a test stands in for the browser here). */
    virtual void launch (const juce::URL& url);

private:
    void buttonClicked (juce::Button*) override;

    juce::String m_urlText;
    juce::URL m_url;
    bool m_selfListening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Link)
};

/** A grey caption behind a small left arrow, `gap` pixels apart (a "back" link). */
class VornArrowLabelButton : public juce::Button
{
public:
    VornArrowLabelButton (const juce::String& caption, int gap);

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    juce::Image m_arrow;
    juce::String m_caption;
    int m_gap;
    const juce::Font* m_font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornArrowLabelButton)
};

/** A caption beside a black arrow, on its left or, once the screen says so, its right. */
class LinkoraArrowLabelButton : public juce::Button
{
public:
    LinkoraArrowLabelButton (const juce::String& caption, const juce::Font& font, juce::Colour colour);

    void setArrowOnRight (bool right) { m_rightSide = right; repaint(); }

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    juce::Image m_arrow;
    bool m_rightSide = false;
    juce::String m_caption;
    int m_gap = 2;
    juce::Font m_font;
    juce::Colour m_colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraArrowLabelButton)
};
} // namespace Linkora
