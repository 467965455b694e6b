/*
 * Draws buttons that consist of a caption, plain or with an arrow beside it, and sizes each to its
 * caption in its constructor. Link builds on the plain one and listens to its own clicks: a click
 * reaches buttonClicked, which passes a non-empty address to launch and so to the browser.
 */
#include "LabelButtons.h"

#include "SkinPainting.h"
#include "core/UserInterface.h"
#include "VornLookAndFeel.h"

namespace Linkora
{
// The font is fitted to the caption before the size is taken from it, so the initializer must stay
// ahead of setSize.
VornLabelButton::VornLabelButton (const juce::String& caption, const juce::Font& font, juce::Colour colour, juce::Colour overColour,
                                  bool underline)
    : juce::Button (caption), m_font (ThemeFonts::fitFont (font, caption)), m_colour (colour), m_overColour (overColour),
      m_underline (underline)
{
    setButtonText (caption);
    setSize (m_font.getStringWidth (caption), (int) m_font.getHeight());
}

void VornLabelButton::paintButton (juce::Graphics& g, bool over, bool)
{
    g.setFont (m_font);
    g.setColour (over ? m_overColour : m_colour);
    // Wraps when several lines are allowed and the caption is wider than the button; the 1.0f
    // keeps the letters from being squeezed. Otherwise the caption stays on one line and is cut
    // without an ellipsis.
    if (m_maximumLines > 1 && getCaptionWidth() > getWidth())
        g.drawFittedText (getButtonText(), 0, 0, getWidth(), getHeight(), m_justification, m_maximumLines, 1.0f);
    else
        g.drawText (getButtonText(), 0, 0, getWidth(), getHeight(), m_justification, false);
    if (m_underline)
    {
        const float fontHeight = m_font.getHeight();
        // In a button taller than its font the line goes just below the centred text: at a height
        // of 20 and a font of 18 that is 1 + 18 = 19, the last row. With no room to spare the last
        // row is taken directly.
        const int y = (float) getHeight() > fontHeight ? (int) (((float) getHeight() - fontHeight) / 2.0f + fontHeight) : getHeight() - 1;
        // A whole row of pixels: a line of width 1 centred on the row's edge came out as two
        // faint half-covered rows, one of them outside the button.
        g.fillRect (0, y, getWidth(), 1);
    }
}

//==============================================================================
Link::Link (const juce::String& url, const juce::String& caption, const juce::Font& font, juce::Colour colour, juce::Colour overColour)
    : VornLabelButton (caption, font, colour, overColour, false), m_urlText (url), m_url (url)
{
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setSize (getWidth(), getHeight() + 2);
    // Without this registration a click would not reach buttonClicked.
    addListener (this);
}

Link::~Link() { removeListener (this); }

// m_selfListening records whether the link listens to itself, so that adding or removing itself a
// second time does nothing, as when the destructor removes a link already removed. Other listeners
// go straight to the base class.
void Link::addListener (juce::Button::Listener* listener)
{
    if (listener == this)
    {
        if (m_selfListening)
            return;
        m_selfListening = true;
    }
    juce::Button::addListener (listener);
}

void Link::removeListener (juce::Button::Listener* listener)
{
    if (listener == this)
    {
        if (! m_selfListening)
            return;
        m_selfListening = false;
    }
    juce::Button::removeListener (listener);
}

void Link::launch (const juce::URL& url)
{
    // The program's one way to a browser, which tells the user when none could be started.
    getUserInterface().launchInBrowser (url.toString (true));
}

void Link::buttonClicked (juce::Button*)
{
    // An empty address is not a link: nothing to open.
    if (m_urlText.trim().isNotEmpty())
        launch (m_url);
}

//==============================================================================
VornArrowLabelButton::VornArrowLabelButton (const juce::String& caption, int gap)
    : juce::Button (caption), m_arrow (skinImage ("left_arrow_gray_png")), m_caption (caption), m_gap (gap),
      m_font (ThemeFonts::shared (ThemeFonts::Shared::gothamMedium14))
{
    // The gap runs from the button's left edge to the caption, so the arrow is drawn inside it: a
    // caption 80 wide with a gap of 14 gives 94.
    setSize (m_font->getStringWidth (caption) + gap, (int) m_font->getHeight() + 3);
}

void VornArrowLabelButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setFont (*m_font);
    g.setColour (VornLookAndFeel::colourTextGrey);
    g.drawText (m_caption, m_gap, 0, getWidth() - m_gap, getHeight() + 3, juce::Justification (33), false);
    // One pixel above the centre: an arrow 8 high in a button 20 high starts at 6 - 1 = 5.
    drawSkinImage (g, m_arrow, 0, (getHeight() - m_arrow.getHeight()) / 2 - 1);
}

//==============================================================================
LinkoraArrowLabelButton::LinkoraArrowLabelButton (const juce::String& caption, const juce::Font& font, juce::Colour colour)
    : juce::Button (caption), m_arrow (skinImage ("tv_black_left_arrow_png")), m_caption (caption), m_font (font), m_colour (colour)
{
    // Here the gap lies between arrow and caption, so the arrow's width is added as well. The sum
    // is the same with the arrow on either side, and the height suits the taller of the two.
    setSize (m_font.getStringWidth (caption) + m_gap + m_arrow.getWidth(), juce::jmax (m_arrow.getHeight(), (int) m_font.getHeight() + 1));
}

void LinkoraArrowLabelButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setFont (m_font);
    g.setColour (m_colour);
    const int arrowY = (getHeight() - m_arrow.getHeight()) / 2 - 1;
    if (m_rightSide)
    {
        // The caption's box ends one gap before the arrow, so a long caption is cut there and does
        // not run into it.
        g.drawText (m_caption, 0, 0, getWidth() - m_gap - m_arrow.getWidth(), getHeight(), juce::Justification (34), false);
        drawSkinImage (g, m_arrow, getWidth() - m_arrow.getWidth(), arrowY);
    }
    else
    {
        const int x = m_gap + m_arrow.getWidth();
        g.drawText (m_caption, x, 0, getWidth() - x, getHeight(), juce::Justification (33), false);
        drawSkinImage (g, m_arrow, 0, arrowY);
    }
}
} // namespace Linkora
