/*
 * Sizes a modal box to a wrapped message at construction and paints the message into it.
 * getMessageExtraHeight measures and paintContent draws with the same font and the same wrap
 * width, the box width less textMargin on both sides. A change to one must be made in the other,
 * or the text no longer matches its measured height.
 */
#include "SimpleMessageBox.h"
#include "LineBreaks.h"
#include "ThemeFonts.h"
#include "core/Language.h"

namespace Linkora
{
namespace
{
/** Message text starts this far from the left and right borders. */
constexpr int textMargin = 30;
} // namespace

SimpleMessageBox::SimpleMessageBox (juce::Component* owner, const juce::String& message)
    : SimpleMessageBox ({}, {}, translate ("ButtonText::OK"), owner, false, message)
{
}

SimpleMessageBox::SimpleMessageBox (const juce::String& leftText, const juce::String& middleText,
                                    const juce::String& rightText, juce::Component* owner, bool watchDevices,
                                    const juce::String& message)
    : ModalBox (leftText, middleText, rightText, owner, watchDevices), m_message (message)
{
    // ModalBox is already constructed here, so its width and button height can be read.
    setSize (getWidth(), getButtonHeight() + defaultHeight + getMessageExtraHeight (message, getWidth()));
}

juce::Font SimpleMessageBox::getMessageFont()
{
    return *ThemeFonts::shared (ThemeFonts::Shared::gothamMedium14);
}

int SimpleMessageBox::getMessageExtraHeight (const juce::String& message, int width)
{
    if (message.isEmpty())
        return 0;
    const auto font = getMessageFont();
    juce::GlyphArrangement glyphs;
    LineBreaks::addWrappedText (glyphs, font, message, 0.0f, 0.0f, (float) (width - 2 * textMargin), juce::Justification::topLeft);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    // A box that starts above y = 0 has a negative getY(), which the subtraction adds: top -10,
    // height 40 and descent 3 give 40 + 10 - 3 = 47.
    return (int) (box.getHeight() - box.getY()) - (int) font.getDescent();
}

void SimpleMessageBox::paintContent (juce::Graphics& g)
{
    if (m_message.isEmpty())
        return;
    const auto font = getMessageFont();
    g.setFont (font);
    g.setColour (juce::Colour (89, 89, 89));
    LineBreaks::drawWrappedText (g, m_message, textMargin, bottomMargin + (int) font.getAscent(), getWidth() - 2 * textMargin);
}
} // namespace Linkora
