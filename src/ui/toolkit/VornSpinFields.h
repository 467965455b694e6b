#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class VornTheme;

/**
    A small focusable value cell of the time and date fields: it shows a value as its button
    text, steps up and down on request and takes typed input. Clicking it gives it the focus.
    Message thread only.
*/
class VornSpinner : public juce::Button
{
public:
    VornSpinner() : juce::Button ({}) {}

    virtual void increment() = 0;
    virtual void decrement() = 0;
    /** True when the key was used. */
    virtual bool characterTyped (const juce::KeyPress& key) = 0;

    bool hasFocus() const { return m_hasFocus; }

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

protected:
    /** The theme's spin-field font (the default theme's for none) and the cell's text colour. */
    static juce::Font spinFont (const VornTheme* theme);
    juce::Colour spinTextColour() const;
    /** The focus highlight behind the value. */
    void paintFocus (juce::Graphics& g) const;

    bool m_hasFocus = false;
    const VornTheme* m_theme = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (VornSpinner)
};

/**
    A cell holding an integer in [minimum, maximum], shown in a fixed number of digit cells,
    padded with "0" or a space; it may wrap at its ends. Values outside the range exist only
    while the user types; losing the focus pulls them in.
*/
class VornNumSpin : public VornSpinner
{
public:
    VornNumSpin (const VornTheme* theme, const juce::String& unusedName, int digits, int value, int minimum, int maximum,
                 bool zeroPad, bool wrap);

    void setValue (int value);
    int getValue() const { return m_value; }
    int getMinimum() const { return m_minimum; }
    int getMaximum() const { return m_maximum; }
    void setRange (int minimum, int maximum);

    void increment() override;
    void decrement() override;
    bool characterTyped (const juce::KeyPress& key) override;

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    /** Pulls a value typed outside the range in to the nearer bound. */
    void focusLost (FocusChangeType cause) override;

private:
    void digitTyped (int digit);

    int m_value = 0, m_maximum = 0, m_minimum = 0;
    int m_digits = 1;
    bool m_zeroPad = false, m_wrap = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornNumSpin)
};

/** A cell showing one of a short list of texts (AM and PM); it always wraps, and a typed
    letter picks the first text starting with it in either case. */
class VornTxtSpin : public VornSpinner
{
public:
    static constexpr int maxTexts = 10;

    VornTxtSpin (const VornTheme* theme, const juce::String& unusedName, const juce::String& text0, const juce::String& text1,
                 int unused = 0);

    int getIndex() const { return m_index; }
    void setIndex (int index);

    void increment() override;
    void decrement() override;
    bool characterTyped (const juce::KeyPress& key) override;

    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    juce::String m_texts[maxTexts];
    int m_index = 0, m_maximum = 1, m_minimum = 0, m_count = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTxtSpin)
};
} // namespace Linkora
