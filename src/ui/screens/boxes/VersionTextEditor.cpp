/*
 * Turns a JUCE text editor into a plain line of text that can still be selected and copied, and
 * clears its selection when the focus moves elsewhere.
 */
#include "VersionTextEditor.h"

namespace Linkora
{
void VersionTextEditor::styleAsLine (juce::TextEditor& editor, const juce::Font& font, juce::Colour colour)
{
    editor.setReadOnly (true);
    editor.setSelectAllWhenFocused (false);
    editor.setScrollbarsShown (false);
    editor.setCaretVisible (false);
    editor.setPopupMenuEnabled (true);  // "Copy" for those who do not know the keys
    editor.setColour (juce::TextEditor::textColourId, colour);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setFont (font);
}

void VersionTextEditor::focusLost (FocusChangeType cause)
{
    // The base class handles the loss first; the selection then shrinks to an empty range at the
    // caret, which stays where it was.
    juce::TextEditor::focusLost (cause);
    setHighlightedRegion ({ getCaretPosition(), getCaretPosition() });
}
} // namespace Linkora
