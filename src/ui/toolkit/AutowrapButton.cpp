/*
 * Keeps a wrapped caption, its size and its place in step: text, justification, line height and
 * fixed width changes all run through relayout, which has Autowrap rebuild the caption's labels,
 * records the resulting extent and then calls applyPosition to put the button at its anchor.
 * Colour takes a separate path that needs no new layout: hovering sets the label text colour, and
 * colourChanged passes it on to the existing labels.
 */
#include "AutowrapButton.h"
#include "Autowrap.h"

namespace Linkora
{
AutowrapButton::AutowrapButton (const juce::String& caption, const juce::Font& font, juce::Colour normalColour,
                                juce::Colour overColour)
    : juce::Button ("auto-wrap-button"), m_text (caption), m_font (font), m_normalColour (normalColour), m_overColour (overColour)
{
    setWantsKeyboardFocus (false);
    setColour (juce::Label::textColourId, normalColour);
}

void AutowrapButton::setText (const juce::String& caption)
{
    m_text = caption;
    relayout();
}

// A hidden button just stores the font; the next relayout, such as the one a resize brings, picks
// it up.
void AutowrapButton::setFont (const juce::Font& font)
{
    m_font = font;
    if (isVisible())
        relayout();
}

void AutowrapButton::setTextColour (juce::Colour colour)
{
    setColour (juce::Label::textColourId, colour);
    repaint();
}

void AutowrapButton::setNormalColour (juce::Colour colour)
{
    // While the mouse is over the button or one of its children the over colour stays, and
    // mouseExit applies the new normal colour.
    m_normalColour = colour;
    if (! isMouseOver (true))
        setTextColour (colour);
}

void AutowrapButton::setOverColour (juce::Colour colour)
{
    m_overColour = colour;
    if (isMouseOver (true))
        setTextColour (colour);
}

void AutowrapButton::setJustification (int justification)
{
    m_justification = justification;
    relayout();
}

void AutowrapButton::setLineHeight (int height)
{
    m_fixedLineHeight = height;
    relayout();
}

void AutowrapButton::setAnchor (AnchorMode mode, int x, int y)
{
    m_anchorMode = mode;
    m_anchorX = x;
    m_anchorY = y;
    applyPosition();
}

void AutowrapButton::setFixedWidth (int width)
{
    if (width == m_fixedWidth)
        return;
    m_fixedWidth = width;
    relayout();
}

void AutowrapButton::setHeightKeepingWidth (int height) { setSize (getWidth(), height); }

void AutowrapButton::applyPosition()
{
    // For an anchor y of 100 and a laid-out height of 41, the top lands at 80 when centred (41 / 2
    // is 20), at 59 for the bottom mode and at 100 for the top mode.
    int y = m_anchorY;
    if (m_anchorMode == anchorCentre)
        y -= m_laidOutHeight / 2;
    else if (m_anchorMode == anchorBottom)
        y -= m_laidOutHeight;
    setTopLeftPosition (m_anchorX, y);
    if (m_fixedWidth > 0 && (getWidth() != m_fixedWidth || getHeight() != m_laidOutHeight))
        setSize (m_fixedWidth, m_laidOutHeight);
}

void AutowrapButton::relayout()
{
    if (m_laying)
        return;
    // The setSize calls below and in applyPosition come back through resized into relayout; the
    // flag makes those nested calls return at once.
    const juce::ScopedValueSetter<bool> guard (m_laying, true);
    // The caption is laid out in the fixed width; a button without one is laid out in
    // its own size.
    if (m_fixedWidth > 0 && getWidth() != m_fixedWidth)
        setSize (m_fixedWidth, juce::jmax (1, getHeight()));
    // Autowrap places nothing in an owner without a size, so a zero height is raised to 1 before
    // the caption is measured.
    if (getHeight() == 0 && getWidth() > 0)
        setSize (getWidth(), 1);

    const auto extent = Autowrap::wrapText (*this, m_text, m_font, findColour (juce::Label::textColourId), m_justification,
                                            m_fixedLineHeight);
    m_lineHeight = extent.lineHeight;
    m_laidOutWidth = extent.right;
    m_laidOutHeight = extent.bottom;
    // Hovering and clicking over the caption belong to the button.
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);
    applyPosition();
}

void AutowrapButton::resized() { relayout(); }

void AutowrapButton::colourChanged()
{
    Autowrap::recolourLabels (*this, findColour (juce::Label::textColourId));
}

void AutowrapButton::mouseEnter (const juce::MouseEvent& e)
{
    setTextColour (m_overColour);
    juce::Button::mouseEnter (e);
}

void AutowrapButton::mouseExit (const juce::MouseEvent& e)
{
    setTextColour (m_normalColour);
    juce::Button::mouseExit (e);
}
} // namespace Linkora
