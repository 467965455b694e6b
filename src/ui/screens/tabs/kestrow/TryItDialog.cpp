/*
 * Shows the try-it text in a speech bubble, sized from the inside out: the text wraps to the given
 * width, the bubble is fitted round the text, and the component takes its size from the bubble.
 */
#include "TryItDialog.h"
#include "KestrowCustomizeTab.h"
#include "core/Language.h"
#include "ui/toolkit/MultilineTextComponent.h"
#include "ui/toolkit/SpeechBubble.h"
#include "ui/toolkit/VornTheme.h"

namespace Linkora
{
namespace
{
constexpr int inset = SpeechBubble::borderWidth + SpeechBubble::margin;
constexpr float pointerLength = 8.0f, pointerWidth = 14.0f;
} // namespace

TryItDialog::TryItDialog (KestrowCustomizeTab& tab, int wrapWidth)
{
    // The pointer at half the bubble's height, toward the watch's buttons.
    m_bubble = std::make_unique<SpeechBubble> (false, pointerLength, pointerWidth, 0);
    // Added before the text so that the text is painted on top.
    addAndMakeVisible (*m_bubble);

    m_text = std::make_unique<MultilineTextComponent> (translate ("KestrowCustomizeTab::try-it-text"), wrapWidth);
    m_text->setName ("try-it");
    m_text->setFont (*tab.getTheme().getSmallFont());
    m_text->setTextColour (tab.getTheme().getLinkColour());
    m_text->setTopLeftPosition (inset + 7, inset + 11);
    addAndMakeVisible (*m_text);

    // Needs the text's final font and wrapping: a text 40 high gives a bubble of 59 plus two
    // insets.
    m_bubble->setSize (m_text->getWidth() + 8 + 2 * inset + 14, m_text->getHeight() + 2 * inset + 19);
    setSize (m_bubble->getWidth() - 10, m_bubble->getHeight());
    // Clicking the dialog itself leaves the keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
}

TryItDialog::~TryItDialog() = default;
} // namespace Linkora
