#include "BoxTextParts.h"
#include "ui/toolkit/LineBreaks.h"
#include "ui/toolkit/ThemeFonts.h"

#include <cmath>
#include "ui/toolkit/VornLookAndFeel.h"

namespace Linkora
{
const juce::Colour& boxTextGrey()
{
    return VornLookAndFeel::colourTextGrey;
}

void setUpHeadingLabel (juce::Label& label, const juce::String& text, int x, int y, int width)
{
    const auto font = *ThemeFonts::shared (ThemeFonts::Shared::codentBold22);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, boxTextGrey());
    label.setJustificationType (juce::Justification::centredLeft);
    // Flush with the text under it.
    label.setBorderSize ({ 1, 0, 1, 0 });
    label.setText (text, juce::dontSendNotification);
    juce::GlyphArrangement glyphs;
    LineBreaks::addWrappedText (glyphs, font, text, 0.0f, 0.0f, (float) width, juce::Justification::topLeft);
    // Whole lines of the font: the ink's own box would clip the heading's ascenders. An empty
    // heading takes no line, so the text under it moves up.
    const int lines = text.isEmpty() ? 0 : juce::jmax (1, juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getHeight() / font.getHeight()));
    const int height = (int) std::ceil (font.getHeight()) * lines + label.getBorderSize().getTopAndBottom();
    label.setBounds (x, y, width, height);
    label.setVisible (true);
}

void setUpTextBox (juce::TextEditor& box, const juce::String& text, juce::Rectangle<int> area, juce::Colour outline)
{
    box.setMultiLine (true, true);
    box.setReadOnly (true);
    box.setScrollbarsShown (true);
    box.setIndents (0, 0);
    // A framed text keeps its letters off the frame.
    box.setBorder (outline.isTransparent() ? juce::BorderSize<int>() : juce::BorderSize<int> (3, 5, 3, 5));
    box.setFont (*ThemeFonts::shared (ThemeFonts::Shared::gothamMedium14));
    box.setColour (juce::TextEditor::textColourId, boxTextGrey());
    box.setColour (juce::TextEditor::outlineColourId, outline);
    box.setColour (juce::TextEditor::focusedOutlineColourId, outline);
    box.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
    box.setText (text, false);
    box.setBounds (area);
    box.setSize (area.getWidth(), juce::jmin (area.getHeight(), box.getTextHeight() + box.getBorder().getTopAndBottom() + 4));
    // From the first line: a caret left at the end would scroll the top line away.
    box.setCaretPosition (0);
    box.setVisible (true);
}
} // namespace Linkora
