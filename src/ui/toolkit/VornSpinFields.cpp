/*
 * Implements the value cells that a spin field row steps and types into. The base class keeps the
 * focus flag and draws the highlight, and the two kinds of cell add a number and a choice of
 * texts. Steps and typed keys end in setValue or setIndex, which store the value and set the
 * button text that paintButton draws. A number may lie outside its range during typing, until
 * focusLost pulls it in.
 */
#include "VornSpinFields.h"
#include "ThemeRegistry.h"
#include "VornTheme.h"

namespace Linkora
{
namespace
{
const juce::Colour focusColour (204, 239, 255);
const juce::Colour disabledGrey (197, 197, 197);

/** The number of decimal digits of a value; 0 has one. */
int decimalDigits (int value)
{
    int digits = 1;
    for (value = std::abs (value); value >= 10; value /= 10)
        ++digits;
    return digits;
}
} // namespace

juce::Font VornSpinner::spinFont (const VornTheme* theme)
{
    return *themeOrDefault (theme).getSpinFieldFont();
}

juce::Colour VornSpinner::spinTextColour() const
{
    // isEnabled also looks at the parents, so disabling the row greys its cells.
    if (! isEnabled())
        return disabledGrey;
    return themeOrDefault (m_theme).getSpinFieldColour();
}

// Call it before drawing the value, which the filled highlight would otherwise cover.
void VornSpinner::paintFocus (juce::Graphics& g) const
{
    if (! m_hasFocus)
        return;
    g.setColour (focusColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 4.0f);
}

void VornSpinner::focusGained (FocusChangeType)
{
    m_hasFocus = true;
    repaint();
}

void VornSpinner::focusLost (FocusChangeType)
{
    m_hasFocus = false;
    repaint();
}

//==============================================================================
VornNumSpin::VornNumSpin (const VornTheme* theme, const juce::String&, int digits, int value, int minimum, int maximum,
                          bool zeroPad, bool wrap)
    : m_maximum (maximum), m_minimum (minimum), m_digits (juce::jmax (1, digits)), m_zeroPad (zeroPad), m_wrap (wrap)
{
    m_theme = theme;
    const juce::Font font = spinFont (theme);
    setSize (juce::roundToInt (font.getStringWidthFloat (juce::String::repeatedString ("0", m_digits))) + 2,
             (int) font.getHeight() + 5);
    setValue (value);
}

// Takes the value without a range check, so that half-typed entries can be held and shown. With
// two digits, 7 shows as 07 or as a space and 7; 123 is longer and shows whole.
void VornNumSpin::setValue (int value)
{
    m_value = value;
    // The sign is never shown: a cell holds counts of hours, days and years.
    juce::String shown (std::abs ((juce::int64) value));
    if (shown.length() < m_digits)
        shown = juce::String::repeatedString (m_zeroPad ? "0" : " ", m_digits - shown.length()) + shown;
    setButtonText (shown);
}

// The current value stays as it is even when the new range excludes it; losing the focus limits
// it.
void VornNumSpin::setRange (int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

// In 1 to 12, 12 steps to 1 when wrapping and stays at 12 otherwise. A half-typed value below the
// minimum just goes up by one.
void VornNumSpin::increment()
{
    if (m_value >= m_maximum && ! m_wrap)
        return;
    setValue (m_value + 1 > m_maximum ? m_minimum : m_value + 1);
}

void VornNumSpin::decrement()
{
    if (m_value <= m_minimum && ! m_wrap)
        return;
    setValue (m_value - 1 < m_minimum ? m_maximum : m_value - 1);
}

// Any digit counts as used, even one that digitTyped turns down.
bool VornNumSpin::characterTyped (const juce::KeyPress& key)
{
    const juce::juce_wchar c = key.getTextCharacter();
    if (c < '0' || c > '9')
        return false;
    digitTyped ((int) (c - '0'));
    return true;
}

// Appends the digit to the value as far as the range allows. For 2000 to 2099 in four digits,
// typing 1985 over 2015 gives 1, 19, 198 and then 2000, since 1985 has full length but is too low.
void VornNumSpin::digitTyped (int digit)
{
    const auto inRange = [this] (juce::int64 v) { return v >= m_minimum && v <= m_maximum; };
    // In 64 bits, since ten times a large int would overflow.
    const juce::int64 combined = (juce::int64) m_value * 10 + digit;
    if (m_minimum >= 10)
    {
        // Typing over a complete value begins a new entry; an entry of full length outside
        // the range goes to the nearer bound.
        if (inRange (m_value))
            setValue (digit);
        else if (! inRange (combined) && decimalDigits ((int) juce::jmin<juce::int64> (combined, 999999999)) == m_digits)
            setValue (combined > m_maximum ? m_maximum : m_minimum);
        else
            setValue ((int) juce::jmin<juce::int64> (combined, std::numeric_limits<int>::max()));
    }
    else if (! inRange (combined))
    {
        // In 1 to 12, a 5 typed after 1 would make 15, so the cell starts again at 5; a 0 then
        // makes 50, and as 0 is out of range too, 5 stays.
        setValue (inRange (digit) ? digit : m_value);
    }
    else
    {
        setValue ((int) combined);
    }
}

void VornNumSpin::focusLost (FocusChangeType cause)
{
    if (m_value < m_minimum || m_value > m_maximum)
        setValue (juce::jlimit (m_minimum, m_maximum, m_value));
    VornSpinner::focusLost (cause);
}

void VornNumSpin::paintButton (juce::Graphics& g, bool, bool)
{
    paintFocus (g);
    const juce::Font font = spinFont (m_theme);
    g.setFont (font);
    g.setColour (spinTextColour());
    // One cell per character, so the digits line up whatever the font's digit widths.
    const float cell = font.getStringWidthFloat ("0");
    const juce::String shown = getButtonText();
    for (int i = 0; i < shown.length(); ++i)
        g.drawText (juce::String::charToString (shown[i]),
                    juce::Rectangle<float> (1.0f + (float) i * cell, 3.0f, cell, (float) getHeight()),
                    juce::Justification::centredTop, false);
}

//==============================================================================
VornTxtSpin::VornTxtSpin (const VornTheme* theme, const juce::String&, const juce::String& text0, const juce::String& text1, int)
{
    m_theme = theme;
    m_texts[0] = text0;
    m_texts[1] = text1;
    const juce::Font font = spinFont (theme);
    // Wide enough for either text, so that the cell keeps its size when the text changes.
    const int width = juce::jmax (juce::roundToInt (font.getStringWidthFloat (text1)) + 4,
                                  juce::roundToInt (font.getStringWidthFloat (text0)) + 2);
    setSize (width, (int) font.getHeight() + 5);
    setButtonText (text0);
}

void VornTxtSpin::setIndex (int index)
{
    // The limit keeps the index inside m_texts.
    m_index = juce::jlimit (m_minimum, m_maximum, index);
    setButtonText (m_texts[m_index]);
}

void VornTxtSpin::increment()
{
    setIndex (m_index + 1 > m_maximum ? m_minimum : m_index + 1);
}

void VornTxtSpin::decrement()
{
    setIndex (m_index - 1 < m_minimum ? m_maximum : m_index - 1);
}

bool VornTxtSpin::characterTyped (const juce::KeyPress& key)
{
    const juce::juce_wchar c = key.getTextCharacter();
    if (c == 0)
        return false;
    const auto lower = juce::CharacterFunctions::toLowerCase (c), upper = juce::CharacterFunctions::toUpperCase (c);
    // For AM and PM, a typed p fails on A and matches P, so index 1 is chosen. Empty texts are
    // skipped before their first character is read.
    for (int i = 0; i < m_count; ++i)
    {
        if (m_texts[i].isEmpty() || (m_texts[i][0] != lower && m_texts[i][0] != upper))
            continue;
        if (i >= m_minimum && i <= m_maximum)
            setIndex (i);
        return true;
    }
    return false;
}

void VornTxtSpin::paintButton (juce::Graphics& g, bool, bool)
{
    paintFocus (g);
    g.setFont (spinFont (m_theme));
    g.setColour (spinTextColour());
    g.drawText (getButtonText(), juce::Rectangle<int> (1, 3, getWidth(), getHeight()), juce::Justification::centredTop, false);
}
} // namespace Linkora
