#include "StatusPanel.h"

#include "ui/toolkit/ThemeFonts.h"
#include "ui/toolkit/VornFonts.h"
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
namespace
{
constexpr float leastFontHeight = 12.0f;
// Beside the button the text has less room: shrunk to the least size to stay on one line, its
// capitals stood 9 pixels of ink high. It keeps its size and takes a second line instead, and
// shrinks only when even two lines are too few, not below 13 pixels.
constexpr float leastHeightBesideButton = 13.0f;
constexpr int linesBesideButton = 2;
constexpr float leastKerning = -0.04f;
constexpr int buttonPadding = 22;
constexpr int buttonGap = 5;
constexpr int textTop = 4;
constexpr int barWidth = 300;

const juce::Font& textFont()
{
    return *ThemeFonts::shared (ThemeFonts::Shared::gothamBook14a);
}

const juce::Font& buttonFont()
{
    return *ThemeFonts::shared (ThemeFonts::Shared::gothamMedium9);
}

int wrappedLines (const juce::Font& font, const juce::String& text, int width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, 0.0f, 0.0f, (float) width, juce::Justification::left);
    return juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getHeight() / font.getHeight());
}

/** The text font at its full size, or smaller (not below leastHeightBesideButton) until the
    text wraps into two lines of that width. */
juce::Font fontBesideButton (const juce::String& text, int width)
{
    juce::Font font (textFont());
    while (font.getHeight() - 0.5f >= leastHeightBesideButton && wrappedLines (font, text, width) > linesBesideButton)
        font.setHeight (font.getHeight() - 0.5f);
    return font;
}
} // namespace

StatusPanel::StatusPanel (StatusPanelListener& listener) : m_listener (listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto* label : { &m_textLabel, &m_progressLabel, &m_alternatingLabel })
    {
        label->setFont (textFont());
        // Every header draws a light well behind the panel (see the art table). The thin text
        // drawn in the lighter grey (119) measured below 4.5:1 even on white; this one reads
        // at 6:1 and more.
        label->setColour (juce::Label::textColourId, VornLookAndFeel::colourGrey89);
        label->setJustificationType (juce::Justification::centred);
        label->setMinimumHorizontalScale (1.0f);
        label->setBorderSize ({});
        label->setInterceptsMouseClicks (false, false);
        m_container.addChildComponent (label);
    }
    m_textLabel.setVisible (true);
    m_container.addChildComponent (m_button);
    m_container.addChildComponent (m_progressBar);
    m_container.setInterceptsMouseClicks (false, true);
    m_progressBar.setInterceptsMouseClicks (false, false);
    // Only the button takes clicks: the rest of the panel is header, which the window drags
    // and opens its menu from.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (m_container);
    m_button.setWantsKeyboardFocus (false);
    m_button.addListener (this);
}

StatusPanel::~StatusPanel()
{
    stopTimer();
    m_button.removeListener (this);
}

juce::Font StatusPanel::fittedFont (const juce::String& text, int width)
{
    juce::Font font (textFont());
    VornFonts::shrinkToFit (font, text, leastKerning, (float) width, leastFontHeight);
    return font;
}

void StatusPanel::fitFont (juce::Label& label)
{
    label.setFont (fittedFont (label.getText(), label.getWidth()));
}

void StatusPanel::showOnly (std::initializer_list<juce::Component*> shown)
{
    for (auto* child : { (juce::Component*) &m_textLabel, (juce::Component*) &m_button, (juce::Component*) &m_progressLabel,
                         (juce::Component*) &m_alternatingLabel, (juce::Component*) &m_progressBar })
        child->setVisible (std::find (shown.begin(), shown.end(), child) != shown.end());
}

void StatusPanel::placeTextAndButton (const juce::String& buttonText)
{
    // The text and the button stand centred as one group; a text too wide for that is
    // left-aligned and the button pinned to the right edge.
    const int buttonWidth = buttonFont().getStringWidth (buttonText) + buttonPadding;
    m_button.setSize (buttonWidth, m_button.getHeight());
    m_button.setButtonText (buttonText);

    const int available = getWidth() - buttonWidth - buttonGap;
    m_textLabel.setSize (available, getHeight() - textTop);
    m_textLabel.setFont (fontBesideButton (m_textLabel.getText(), available - buttonGap));
    const int textWidth = m_textLabel.getFont().getStringWidth (m_textLabel.getText());
    const int buttonY = (getHeight() - m_button.getHeight()) / 2 + 1;
    if (textWidth <= available)
    {
        m_textLabel.setJustificationType (juce::Justification::centred);
        m_textLabel.setBounds ((getWidth() - buttonWidth - textWidth - buttonGap) / 2, textTop, textWidth + 2, m_textLabel.getHeight());
        m_button.setTopLeftPosition (m_textLabel.getRight() + buttonGap, buttonY);
    }
    else
    {
        m_textLabel.setJustificationType (juce::Justification::centredLeft);
        m_button.setTopLeftPosition (getWidth() - buttonWidth - buttonGap, buttonY);
        m_textLabel.setBounds (0, textTop, getWidth() - buttonWidth - 2 * buttonGap, getHeight() - textTop);
    }
}

void StatusPanel::setText (const juce::String& text)
{
    remember ([this, text] { setText (text); });
    m_textLabel.setJustificationType (juce::Justification::centred);
    m_mode = textMode;
    stopTimer();
    m_textLabel.setText (text, juce::dontSendNotification);
    m_textLabel.setBounds (0, textTop, getWidth(), getHeight() - textTop);
    fitFont (m_textLabel);
    showOnly ({ &m_textLabel });
}

void StatusPanel::setPassingText (const juce::String& text, int shownMs)
{
    setText (text);
    // A wait shown over it gives it back as a passing text, with its time again.
    remember ([this, text, shownMs] { setPassingText (text, shownMs); });
    // Every setter stops or restarts this timer, so it ends only a text still shown.
    startTimer (shownMs);
}

void StatusPanel::setTextWithButton (const juce::String& text, const juce::String& buttonText)
{
    remember ([this, text, buttonText] { setTextWithButton (text, buttonText); });
    m_mode = textWithButtonMode;
    m_textLabel.setJustificationType (juce::Justification::centred);
    stopTimer();
    m_textLabel.setText (text, juce::dontSendNotification);
    placeTextAndButton (buttonText);
    showOnly ({ &m_textLabel, &m_button });
}

void StatusPanel::setProgressText (const juce::String& text, float progress)
{
    remember ([this, text, progress] { setProgressText (text, progress); });
    m_mode = progressMode;
    stopTimer();
    m_progressLabel.setText (text, juce::dontSendNotification);
    m_progressBar.setProgress (progress);
    showOnly ({ &m_progressLabel, &m_progressBar });
    fitFont (m_progressLabel);
}

void StatusPanel::setAlternatingProgressText (const juce::String& firstText, const juce::String& secondText, int firstIntervalMs,
                                              float progress)
{
    remember ([this, firstText, secondText, firstIntervalMs, progress]
              { setAlternatingProgressText (firstText, secondText, firstIntervalMs, progress); });
    // The second text stands exactly where the first one does, so only the words change.
    m_mode = alternatingProgressMode;
    m_progressLabel.setText (firstText, juce::dontSendNotification);
    m_textLabel.setText (secondText, juce::dontSendNotification);
    m_textLabel.setJustificationType (juce::Justification::centred);
    m_textLabel.setBounds (m_progressLabel.getBounds());
    fitFont (m_progressLabel);
    fitFont (m_textLabel);
    showOnly ({ &m_progressLabel, &m_progressBar });
    startTimer (firstIntervalMs);
    m_progressBar.setProgress (progress);
}

void StatusPanel::setAlternatingTextWithButton (const juce::String& alternateText, const juce::String& text,
                                                const juce::String& buttonText, bool alternateFirst)
{
    remember ([this, alternateText, text, buttonText, alternateFirst]
              { setAlternatingTextWithButton (alternateText, text, buttonText, alternateFirst); });
    m_mode = alternatingButtonMode;
    m_textLabel.setText (text, juce::dontSendNotification);
    m_textLabel.setJustificationType (juce::Justification::centred);
    m_textLabel.setSize (getWidth(), getHeight() - textTop);
    placeTextAndButton (buttonText);
    m_alternatingLabel.setText (alternateText, juce::dontSendNotification);
    m_alternatingLabel.setBounds (0, textTop, getWidth(), getHeight() - textTop);
    fitFont (m_alternatingLabel);
    if (alternateFirst)
    {
        showOnly ({ &m_alternatingLabel });
        startTimer (alternateTurnMs);
    }
    else
    {
        showOnly ({ &m_textLabel, &m_button });
        startTimer (buttonTurnMs);
    }
}

void StatusPanel::remember (std::function<void()> showAgain)
{
    m_showAgain = std::move (showAgain);
    m_waiting = false;
}

void StatusPanel::showWait (const juce::String& text)
{
    auto shownBefore = m_showAgain;
    const float progressBefore = m_progressBar.getTarget();
    setProgressText (text, 0.0f);
    m_shownBeforeWait = std::move (shownBefore);
    m_progressBeforeWait = progressBefore;
    m_waiting = true;
}

void StatusPanel::setWaitProgress (float fraction)
{
    if (m_waiting)
        m_progressBar.setProgress (fraction);
}

void StatusPanel::endWait()
{
    if (! m_waiting)
        return;
    m_waiting = false;
    const auto showAgain = std::move (m_shownBeforeWait);
    m_shownBeforeWait = nullptr;
    if (showAgain != nullptr)
        showAgain();
    else
        setText ({});  // as a new panel shows
    // The bar goes back to where it stood, shown or not: a piece of work shown before the
    // wait had gone on meanwhile, and a bar hidden under a text is the one setProgress moves.
    m_progressBar.setProgress (m_progressBeforeWait);
}

void StatusPanel::takeTurn()
{
    const bool textShown = m_textLabel.isVisible();
    if (m_mode == alternatingButtonMode)
    {
        if (textShown)
            showOnly ({ &m_alternatingLabel });
        else
            showOnly ({ &m_textLabel, &m_button });
        startTimer (textShown ? alternateTurnMs : buttonTurnMs);
        return;
    }
    if (textShown)
        showOnly ({ &m_progressLabel, &m_progressBar });
    else
        showOnly ({ &m_textLabel, &m_progressBar });
    startTimer (laterTurnMs);
}

void StatusPanel::timerCallback()
{
    if (m_mode == textMode)
    {
        stopTimer();
        m_listener.passingTextEnded();
        return;
    }
    takeTurn();
}

void StatusPanel::buttonClicked (juce::Button*)
{
    m_listener.statusButtonClicked();
}

void StatusPanel::resized()
{
    m_container.setBounds (getLocalBounds());
    m_progressLabel.setBounds (0, 2, getWidth(), 18);
    m_progressBar.setBounds ((getWidth() - barWidth) / 2, 19, barWidth, m_progressBar.getHeight());
}
} // namespace Linkora
