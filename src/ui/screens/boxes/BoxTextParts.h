#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/** The grey of a box's heading and of the text under it. */
const juce::Colour& boxTextGrey();

/** A box's heading: the shared 22-pixel heading font in grey, centred-left, at (x, y) and
    `width` wide, as high as the text needs when wrapped at that width. Visible. */
void setUpHeadingLabel (juce::Label& label, const juce::String& text, int x, int y, int width);

/** A read-only, word-wrapped text under a heading, in the shared 14-pixel font and grey:
    placed at the area's top-left, the area's width, and as high as the text up to the area's
    height (a longer text scrolls). `outline` frames it (transparent for none). Visible. */
void setUpTextBox (juce::TextEditor& box, const juce::String& text, juce::Rectangle<int> area, juce::Colour outline);
} // namespace Linkora
