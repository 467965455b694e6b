/*
 * Drives a VornTextEditor by calling its key, mouse and focus handlers directly, then checks the
 * text, caret, selection, scroll offset and listener messages that result. Most tests share a
 * fixture that owns one editor and one recording listener; its start() sets the text and caret and
 * then empties the log, so a check sees just what happened afterwards. The tests that need a
 * refusing validator build their own editor and attach the listener after the set-up. Copy, cut
 * and paste go through the system clipboard, so those tests overwrite what it held.
 */
#include "ui/toolkit/VornTextEditor.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Linkora
{
namespace
{
using juce::KeyPress;
using juce::ModifierKeys;
using Test::key;
using Test::mouseAt;
using Test::typed;

/** Records what the editor tells its listeners, tagged with the listener's name. */
struct RecordingListener : VornTextEditorListener
{
    RecordingListener (std::vector<juce::String>& log, juce::String name) : m_log (log), m_name (std::move (name)) {}
    // The text is read back from the editor during the call, so the log also proves that the new
    // text is in place before the listeners hear of it.
    void textEditorTextChanged (VornTextEditor& e) override { m_log.push_back (m_name + " changed " + e.getText()); }
    void textEditorReturnKeyPressed (VornTextEditor&) override { m_log.push_back (m_name + " return"); }
    void textEditorEscapeKeyPressed (VornTextEditor&) override { m_log.push_back (m_name + " escape"); }
    void textEditorFocusLost (VornTextEditor&) override { m_log.push_back (m_name + " focus"); }
    void textEditorFontChanged (VornTextEditor&) override { m_log.push_back (m_name + " font"); }
    // A reference, so that two listeners can write to one log and their order shows; the log must
    // outlive the listener.
    std::vector<juce::String>& m_log;
    juce::String m_name;
};

/** An editor that refuses any text with a digit in it. */
struct NoDigitsEditor : VornTextEditor, VornTextEditorValidator
{
    // The editor is its own validator, so no test has to keep a second object alive for it.
    NoDigitsEditor() : VornTextEditor (nullptr, "field", 200) { setValidator (this); }
    bool isTextAcceptable (const juce::String& text) override { return ! text.containsAnyOf ("0123456789"); }
};

struct EditorFixture : ::testing::Test
{
    VornTextEditor editor { nullptr, "field", 200 };
    std::vector<juce::String> log;
    RecordingListener listener { log, "L" };

    void SetUp() override { editor.addListener (&listener); }
    // Answers whether the editor claimed the key, which is a separate matter from whether the key
    // changed anything.
    bool press (const KeyPress& k) { return editor.keyPressed (k, &editor); }

    /** The text with the caret at `caret`, or a selection (the caret at its start). */
    void start (const juce::String& text, int caret, int selStart = -1, int selEnd = -1)
    {
        // The text goes in first because a region is limited to the text present: a caret of 7 set
        // while "abc" was still there would end up at 3. The second argument of
        // setHighlightedRegion is a length, hence selEnd - selStart.
        editor.setText (text, false);
        if (selStart >= 0)
            editor.setHighlightedRegion (selStart, selEnd - selStart);
        else
            editor.setHighlightedRegion (caret, 0);
        // Cleared last, so that nothing the set-up itself reported is counted by a test.
        log.clear();
    }
};

TEST_F (EditorFixture, EditingKeys)
{
    const auto bs = KeyPress::backspaceKey, del = KeyPress::deleteKey;
    const struct
    {
        // selStart is -1 where nothing is selected. For "one two  " with the caret at 9, alt and
        // backspace remove the two spaces and then "two", which leaves "one " and the caret at 4.
        const char* text; int caret, selStart, selEnd; KeyPress k; const char* expected; int expectedCaret; bool told;
    } rows[] = {
        { "bc", 0, -1, -1, typed ('a'), "abc", 1, true },
        { "abc", 3, -1, -1, key (bs), "ab", 2, true },
        { "abc", 0, -1, -1, key (bs), "abc", 0, false },                       // nothing before the caret
        { "abc", 3, -1, -1, key (del), "abc", 3, false },                      // nothing after it
        { "abc", 1, -1, -1, key (del), "ac", 1, true },
        { "one two", 7, -1, -1, key (bs, ModifierKeys::ctrlModifier), "one ", 4, true },
        { "one two  ", 9, -1, -1, key (bs, ModifierKeys::altModifier), "one ", 4, true },
        { "abcd", 1, 1, 3, typed ('x'), "axd", 2, true },                      // a character replaces the selection
        { "abcd", 1, 1, 3, key (bs), "ad", 1, true },
        { "abcd", 1, 1, 3, key (del), "ad", 1, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.text) + " -> " + row.expected);
        start (row.text, row.caret, row.selStart, row.selEnd);
        // The key counts as used even in the rows where there is nothing to delete.
        EXPECT_TRUE (press (row.k));
        EXPECT_EQ (editor.getText(), juce::String (row.expected));
        EXPECT_EQ (editor.getCaretIndex(), row.expectedCaret);
        EXPECT_FALSE (editor.hasSelection());
        // Replacing a selection is one edit: "abcd" with "bc" selected becomes "axd" with a single
        // message, not one for the removal and another for the insertion.
        EXPECT_EQ (log.size(), row.told ? 1u : 0u);
    }
}

TEST_F (EditorFixture, FullEditorAndFilteredCharactersChangeNothing)
{
    editor.maxLength = 3;
    start ("abc", 3);
    EXPECT_TRUE (press (typed ('d')));
    EXPECT_EQ (editor.getText(), juce::String ("abc"));

    // Room is made again, so that the filter alone can be what stops the next character.
    editor.maxLength = 1000;
    // The filter applies to what is typed, not to what is there: "abc" stays although it has no
    // digit, and the 7 is added to it.
    editor.allowedCharacters = "0123456789";
    EXPECT_TRUE (press (typed ('x'))); // swallowed: the parent must not act on it either
    EXPECT_TRUE (press (typed ('7')));
    EXPECT_EQ (editor.getText(), juce::String ("abc7"));
    // A single entry for the whole test: neither the refused 'd' nor the refused 'x' told the
    // listener anything.
    EXPECT_EQ (log, std::vector<juce::String> { "L changed abc7" });
}

TEST_F (EditorFixture, ControlCharactersAreLeftToTheParent)
{
    start ("abc", 1);
    // Tab brings a character of its own, '\t', and ctrl+S brings 19, S being the 19th letter. An
    // editor that inserted whatever character a key carries would put both into the text.
    EXPECT_FALSE (press (key (KeyPress::tabKey, ModifierKeys::noModifiers, '\t')));
    EXPECT_FALSE (press (key ('S', ModifierKeys::ctrlModifier, 19)));
    EXPECT_EQ (editor.getText(), juce::String ("abc"));
    EXPECT_TRUE (log.empty());
}

// A chord as the keyboard sends it with ctrl held: the letter's code and its control character.
KeyPress chord (char letter, bool shift = false)
{
    // Combining the flags gives an int, which C++ does not turn back into the enum without a cast.
    const auto mods = (ModifierKeys::Flags) (ModifierKeys::ctrlModifier | (shift ? ModifierKeys::shiftModifier : 0));
    // 'A' gives 1 and 'Z' gives 26. The letter must be a capital: 'a' would give 33, which is an
    // exclamation mark.
    return key (letter, mods, (juce::juce_wchar) (letter - 'A' + 1));
}

// The keys users expect of any text field: select all, copy, cut, paste, undo and redo.
TEST_F (EditorFixture, ClipboardAndHistoryKeys)
{
    start ("one two", 2);
    EXPECT_TRUE (press (chord ('A')));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 7));
    EXPECT_TRUE (press (chord ('C')));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), juce::String ("one two"));
    // End drops the selection. Without it the paste would replace the selected "one two" with
    // itself and the text would not grow.
    EXPECT_TRUE (press (key (KeyPress::endKey)));
    EXPECT_TRUE (press (chord ('V')));
    EXPECT_EQ (editor.getText(), juce::String ("one twoone two"));
    EXPECT_EQ (editor.getCaretIndex(), 14);

    editor.setHighlightedRegion (0, 4);
    EXPECT_TRUE (press (chord ('X')));
    EXPECT_EQ (editor.getText(), juce::String ("twoone two"));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), juce::String ("one "));
    // The cut left the caret at 0, so pasting "one " there restores the text as it was before the
    // cut.
    EXPECT_TRUE (press (key (KeyPress::insertKey, ModifierKeys::shiftModifier)));
    EXPECT_EQ (editor.getText(), juce::String ("one twoone two"));

    // Three edits can be undone: the paste, the cut and the second paste. Each takes one undo, in
    // reverse order.
    EXPECT_TRUE (press (chord ('Z')));
    EXPECT_EQ (editor.getText(), juce::String ("twoone two"));
    EXPECT_TRUE (press (chord ('Z')));
    EXPECT_EQ (editor.getText(), juce::String ("one twoone two"));
    EXPECT_TRUE (press (chord ('Z')));
    EXPECT_EQ (editor.getText(), juce::String ("one two"));
    // Undoing the first paste also puts the caret back to 7, where End had left it.
    EXPECT_EQ (editor.getCaretIndex(), 7);
    EXPECT_TRUE (press (chord ('Z')));  // nothing more to undo
    EXPECT_EQ (editor.getText(), juce::String ("one two"));
    // Both redo chords are tried, one step each: the first brings back the paste, the second the
    // cut. The third edit stays undone.
    EXPECT_TRUE (press (chord ('Y')));
    EXPECT_TRUE (press (chord ('Z', true)));
    EXPECT_EQ (editor.getText(), juce::String ("twoone two"));
    // Eight entries: three edits, three undos and two redos. Selecting, copying, moving the caret
    // and the undo with nothing left add none.
    const std::vector<juce::String> told { "L changed one twoone two", "L changed twoone two", "L changed one twoone two",
                                           "L changed twoone two",     "L changed one twoone two", "L changed one two",
                                           "L changed one twoone two", "L changed twoone two" };
    EXPECT_EQ (log, told);

    // The program's own text is not the user's edit: there is nothing to undo.
    editor.setText ("set", false);
    // Two redone edits could still have been undone before setText, so this also shows that
    // setText drops the earlier history.
    EXPECT_TRUE (press (chord ('Z')));
    EXPECT_EQ (editor.getText(), juce::String ("set"));
}

// A pasted text keeps the field's rules as typing does: the characters the field does not take
// are left out, the text stops at the field's length and at the first line's end, and a text
// the validator refuses changes nothing.
TEST (VornTextEditor, PasteKeepsTheFieldsRules)
{
    NoDigitsEditor refusing;
    // Each paste goes in after "ab". Of "1a2 b3" the digits 1, 2 and 3 remain, giving "ab123"; a
    // length of 6 leaves room for four characters of "cdefgh". A refusal covers the whole paste,
    // so not even the 'c' of "c5" gets in.
    const struct
    {
        const char* what;
        const char* allowed;
        int maxLength;
        const char* clipboard;
        const char* expected;
        bool refuses;
    } cases[] = {
        { "filtered", "0123456789", 1000, "1a2 b3", "ab123", false },
        { "cut at the length", "", 6, "cdefgh", "abcdef", false },
        { "first line", "", 1000, "cd\nef", "abcd", false },
        { "refused", "", 1000, "c5", "ab", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VornTextEditor plain (nullptr, "field", 200);
        VornTextEditor& editor = c.refuses ? refusing : plain;
        editor.allowedCharacters = c.allowed;
        editor.maxLength = c.maxLength;
        editor.setText ("ab", false);
        editor.setHighlightedRegion (2, 0);
        std::vector<juce::String> log;
        RecordingListener listener (log, "L");
        // Added after setText, so the log can hold nothing but the paste.
        editor.addListener (&listener);
        juce::SystemClipboard::copyTextToClipboard (c.clipboard);
        EXPECT_TRUE (editor.keyPressed (chord ('V'), &editor));
        EXPECT_EQ (editor.getText(), juce::String (c.expected));
        EXPECT_EQ (log.empty(), c.refuses);
        // The listener and its log end with this pass of the loop while the editor is still alive,
        // so the editor must let go of the listener first.
        editor.removeListener (&listener);
    }
}

TEST_F (EditorFixture, CaretMovesAndSelects)
{
    const auto L = KeyPress::leftKey, R = KeyPress::rightKey;
    const auto shift = ModifierKeys::shiftModifier, ctrl = ModifierKeys::ctrlModifier;
    const auto ctrlShift = (ModifierKeys::Flags) (ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier);
    // Shift keeps the end where the selection began and moves the other. From 5, one step right
    // and two left take the caret through 6 and 5 to 4, which selects 4 to 5. Equal selStart and
    // selEnd stand for no selection.
    const struct { int caret; std::vector<KeyPress> keys; int expectedCaret, selStart, selEnd; } rows[] = {
        // "one two three": words start at 0, 4 and 8
        { 0, { key (L) }, 0, 0, 0 },
        { 13, { key (R) }, 13, 0, 0 },
        { 5, { key (L), key (L) }, 3, 0, 0 },
        { 13, { key (L, ctrl) }, 8, 0, 0 },
        { 9, { key (L, ModifierKeys::altModifier) }, 8, 0, 0 },
        { 8, { key (L, ctrl) }, 4, 0, 0 },
        { 0, { key (R, ctrl) }, 4, 0, 0 },
        { 5, { key (R, shift), key (R, shift) }, 7, 5, 7 },
        { 5, { key (L, shift), key (L, shift) }, 3, 3, 5 },
        { 5, { key (R, shift), key (L, shift), key (L, shift) }, 4, 4, 5 },
        { 5, { key (R, shift), key (R, shift), key (KeyPress::homeKey, shift) }, 0, 0, 5 }, // the ends change places
        { 5, { key (KeyPress::endKey, shift) }, 13, 5, 13 },
        { 5, { key (KeyPress::homeKey, shift) }, 0, 0, 5 },
        { 4, { key (R, ctrlShift) }, 8, 4, 8 },
        { 5, { key (R, shift), key (KeyPress::homeKey) }, 0, 0, 0 },                // no shift: cleared
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.caret);
        start ("one two three", row.caret);
        for (const auto& k : row.keys)
            EXPECT_TRUE (press (k));
        EXPECT_EQ (editor.getCaretIndex(), row.expectedCaret);
        const auto range = editor.getHighlightedRegion();
        // Where nothing is selected the rows hold 0, 0 whatever the caret, so the empty range's
        // position must not be compared.
        if (row.selStart == row.selEnd)
            EXPECT_FALSE (editor.hasSelection());
        else
            EXPECT_EQ (range, juce::Range<int> (row.selStart, row.selEnd));
        EXPECT_TRUE (log.empty());
    }
}

TEST (VornTextEditor, RefusedEditLeavesTextCaretAndSelection)
{
    NoDigitsEditor editor;
    editor.setText ("abcd", false);
    editor.setHighlightedRegion (1, 2);
    std::vector<juce::String> log;
    RecordingListener listener (log, "L");
    editor.addListener (&listener);

    // The edit would give "a5d". Had the editor removed the selection before asking the validator,
    // "ad" would be left behind.
    EXPECT_TRUE (editor.keyPressed (typed ('5'), &editor));
    EXPECT_EQ (editor.getText(), juce::String ("abcd"));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (1, 3));
    EXPECT_EQ (editor.getCaretIndex(), 1);
    EXPECT_TRUE (log.empty());

    // Shows that "bc" is not just reported as selected but still gets replaced.
    EXPECT_TRUE (editor.keyPressed (typed ('x'), &editor));
    EXPECT_EQ (editor.getText(), juce::String ("axd"));
}

TEST_F (EditorFixture, ListenersHearFromTheLastAddedFirst)
{
    RecordingListener second (log, "M");
    // SetUp has already added "L", so "M" is the later one and must come first in each pair.
    editor.addListener (&second);
    start ("", 0);
    press (key (KeyPress::returnKey));
    press (key (KeyPress::returnKey, ModifierKeys::shiftModifier)); // return with a modifier is not "return"
    press (key (KeyPress::escapeKey));
    press (typed ('q'));
    editor.setFont (juce::Font (18.0f));
    EXPECT_EQ (log, (std::vector<juce::String> { "M return", "L return", "M escape", "L escape", "M changed q", "L changed q",
                                                 "M font", "L font" }));
}

TEST_F (EditorFixture, SetTextKeepsAWholeSelectionAndClampsTheRest)
{
    start ("abcdef", 0);
    editor.setHighlightedRegion (0, 6);
    // All six characters were selected, so all of the new text is, although it is shorter.
    editor.setText ("xy", false);
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 2));

    start ("abcdef", 0);
    editor.setHighlightedRegion (2, 4);
    // The selection ran from 2 to 6; the new text ends at 3, which leaves 2 to 3.
    editor.setText ("abc", true);
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (2, 3));
    EXPECT_LE (editor.getCaretIndex(), 3);
    EXPECT_EQ (log, std::vector<juce::String> { "L changed abc" });

    editor.setHighlightedRegion (10, 2); // beyond the text: an empty range at its end
    EXPECT_FALSE (editor.hasSelection());
    EXPECT_EQ (editor.getCaretIndex(), 3);
}

TEST_F (EditorFixture, TextThatFitsIsPlacedByAlignment)
{
    start ("abc", 0);
    const int area = editor.getTextAreaWidth();
    // getXOfIndex includes the offset, so it is taken off to get the width of the text alone.
    const int width = editor.getXOfIndex (3) - editor.getTextOffset();
    EXPECT_EQ (editor.getTextOffset(), (area - width) / 2);

    editor.alignment = VornTextEditor::right;
    // The same text is set again after the alignment changes, so the check does not rely on the
    // assignment itself moving anything.
    editor.setText ("abc", false);
    // Two pixels stay free at the right end, as they do when a long text is scrolled to its end.
    EXPECT_EQ (editor.getXOfIndex (3), area - 2);

    editor.alignment = VornTextEditor::left;
    editor.setText ("abc", false);
    EXPECT_EQ (editor.getTextOffset(), 0);
}

TEST_F (EditorFixture, LongTextScrollsToKeepTheCaretInside)
{
    // 132 characters. The text has to be wider than the text area, or End would have nothing to
    // scroll.
    const juce::String longText = juce::String::repeatedString ("wide words ", 12);
    start (longText, 0);
    EXPECT_EQ (editor.getTextOffset(), 0);

    press (key (KeyPress::endKey));
    // A negative offset means that the text has moved left, with its beginning out of sight.
    EXPECT_LT (editor.getTextOffset(), 0);
    EXPECT_EQ (editor.getXOfIndex (longText.length()), editor.getTextAreaWidth() - 2);

    press (key (KeyPress::homeKey));
    EXPECT_EQ (editor.getTextOffset(), 0);
}

TEST_F (EditorFixture, MousePlacesCaretAtTheNearerBoundary)
{
    editor.alignment = VornTextEditor::left;
    start ("MMMM", 0);
    const int margin = editor.horizontalMargin;
    // Mouse positions count from the editor's edge, getXOfIndex from the text area's, so the
    // margin is added.
    const int one = margin + editor.getXOfIndex (1), two = margin + editor.getXOfIndex (2);
    // In narrower letters the points one or two pixels from a boundary could fall on the wrong
    // side of the middle, and the checks below would mean nothing.
    ASSERT_GT (two - one, 4);

    const struct { int x; int expected; } rows[] = {
        { 0, 0 }, { one, 1 }, { one + 1, 1 }, { two - 1, 2 }, { margin + editor.getTextAreaWidth(), 4 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.x);
        editor.mouseDown (mouseAt (editor, row.x, 10));
        EXPECT_EQ (editor.getCaretIndex(), row.expected);
        EXPECT_FALSE (editor.hasSelection());
    }

    // Either side of the middle of a character: the nearer boundary wins.
    const int middle = (one + two) / 2;
    // With boundaries at 20 and 30 the middle is 25, and the points tried are 24 and 27. 25 and 26
    // are left out, so rounding may go either way there.
    editor.mouseDown (mouseAt (editor, middle - 1, 10));
    EXPECT_EQ (editor.getCaretIndex(), 1);
    editor.mouseDown (mouseAt (editor, middle + 2, 10));
    EXPECT_EQ (editor.getCaretIndex(), 2);
}

TEST_F (EditorFixture, DragSelectsAndDoubleClickSelectsAll)
{
    editor.alignment = VornTextEditor::left;
    start ("MMMM", 0);
    const int margin = editor.horizontalMargin;
    const int one = margin + editor.getXOfIndex (1), three = margin + editor.getXOfIndex (3);

    editor.mouseDown (mouseAt (editor, one, 10));
    editor.mouseDrag (mouseAt (editor, three, 10, 1, one));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (1, 3));
    // The caret goes from 3 to 2 rather than straight to 0, and the end at 1 where the press began
    // stays.
    editor.mouseDrag (mouseAt (editor, -5, 10, 1, one)); // left of the text area: one further each repeat
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (1, 2));
    editor.mouseUp (mouseAt (editor, -5, 10, 1, one));
    // An interval of 0 ends JUCE's repeating of drag events. The Desktop object is shared, so a
    // repeat left on would outlast this test.
    juce::Desktop::getInstance().beginDragAutoRepeat (0);

    editor.mouseDoubleClick (mouseAt (editor, one, 10, 2));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 4));
    EXPECT_EQ (editor.getCaretIndex(), 0);

    // The selection from the double-click serves as the witness: a press that was taken would have
    // moved the caret and cleared it.
    editor.setEnabled (false);
    editor.mouseDown (mouseAt (editor, three, 10));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 4)); // a disabled editor ignores the press
}

TEST_F (EditorFixture, FocusSelectsAllAndLosingItTellsListeners)
{
    start ("hello", 3);
    editor.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 5));
    editor.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (editor.hasSelection());
    // Just the loss is reported; gaining the focus and selecting the text told the listener
    // nothing.
    EXPECT_EQ (log, std::vector<juce::String> { "L focus" });
}

TEST_F (EditorFixture, KeyReleasesAreNotClaimed)
{
    // The first argument is true when a key went down and false when one was released.
    EXPECT_TRUE (editor.keyStateChanged (true, &editor));
    EXPECT_FALSE (editor.keyStateChanged (false, &editor));
}

TEST_F (EditorFixture, PaintsFrameTextAndSelection)
{
    start ("abc", 0);
    const auto plain = editor.createComponentSnapshot (editor.getLocalBounds());
    editor.setHighlightedRegion (0, 3);
    const auto selected = editor.createComponentSnapshot (editor.getLocalBounds());
    bool sawSelectionColour = false;
    // One pixel of the exact colour is enough. Its alpha is set to full before comparing, so only
    // red, green and blue count.
    for (int y = 0; y < selected.getHeight() && ! sawSelectionColour; ++y)
        for (int x = 0; x < selected.getWidth(); ++x)
            if (selected.getPixelAt (x, y).withAlpha (1.0f) == juce::Colour (204, 239, 255))
                sawSelectionColour = true;
    EXPECT_TRUE (sawSelectionColour);
    EXPECT_FALSE (plain.getPixelAt (editor.getWidth() / 2, editor.getHeight() / 2).isTransparent());
}
} // namespace
} // namespace Linkora
