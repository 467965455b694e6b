/*
 * Implements a single-line text field that draws its text into an image of its own and lays that
 * over a three-slice frame. Keys arrive at keyPressed, which edits, moves the caret or walks the
 * undo history, then runs layout to scroll the text and place the caret before repainting. Typed
 * and pasted text passes through edit, where the validator can refuse it and the old state goes to
 * the undo list. Text, caret and selection are shared by all of these, so a change to them needs a
 * new layout, from the method itself or its caller.
 */
#include "VornTextEditor.h"
#include "core/ImagePixels.h"
#include "ThemeRegistry.h"
#include "VornFonts.h"
#include "VornTheme.h"
#include "WidgetArtProvider.h"

#include <cmath>

namespace Linkora
{
namespace
{
const juce::Colour defaultSelection (204, 239, 255);
const juce::Colour textGrey (89, 89, 89);
const juce::Colour disabledGrey (197, 197, 197);
// A colour setting equal to this counts as none given, and paint uses the default; this exact
// near-black therefore can't be chosen.
const juce::Colour notSet (1, 1, 1);
} // namespace

VornTextEditor::VornTextEditor (const VornTheme* theme, const juce::String& name, int width)
    : juce::Component (name),
      m_font (VornFonts::m_gothamBook14b != nullptr ? *VornFonts::m_gothamBook14b : juce::Font (14.0f)),
      m_theme (theme),
      m_frame (themeOrDefault (theme).getFieldImages (name))
{
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    startTimer (caretBlinkMs);
    const int height = m_frame.left.isValid() ? m_frame.left.getHeight() : 26;
    m_lineHeight = std::ceil (m_font.getHeight());
    m_textY = (height - (int) m_lineHeight) / 2 + 2;
    // Last, because the new size calls resized, and the layout it runs needs the font.
    setSize (width, height);
}

VornTextEditor::~VornTextEditor()
{
    removeKeyListener (this);
}

//==============================================================================
void VornTextEditor::setText (const juce::String& text, bool notify)
{
    // The program's text is no edit of the user's to undo.
    m_undone.clear();
    m_redone.clear();
    // When the whole of a non-empty text was selected, the new text is selected to its end too;
    // otherwise caret and selection are cut to the new length. The validator and maxLength aren't
    // consulted here.
    const bool allSelected = m_selectionStart == 0 && m_selectionEnd != 0 && m_selectionEnd >= m_text.length();
    m_text = text;
    const int length = m_text.length();
    if (allSelected)
    {
        m_selectionEnd = length;
    }
    else
    {
        m_caret = juce::jmin (m_caret, length);
        m_selectionStart = juce::jmin (m_selectionStart, length);
        m_selectionEnd = juce::jmin (m_selectionEnd, length);
    }
    layout();
    repaint();
    if (notify)
        callListeners ([this] (VornTextEditorListener& l) { l.textEditorTextChanged (*this); });
}

void VornTextEditor::setFont (const juce::Font& font)
{
    m_font = font;
    // Overwrites what setLineMetrics was given, so call that after setFont.
    lineMetricsFromFont();
    m_highlightRadius = 0;
    callListeners ([this] (VornTextEditorListener& l) { l.textEditorFontChanged (*this); });
    layout();
    repaint();
}

void VornTextEditor::lineMetricsFromFont()
{
    m_lineHeight = std::ceil (m_font.getHeight());
    m_textY = (getHeight() - (int) m_lineHeight) / 2 + 2;
}

void VornTextEditor::setLineMetrics (float lineHeight, int textY)
{
    m_lineHeight = lineHeight;
    m_textY = textY;
}

// A start past the end gives an empty selection there, a negative one counts as 0, and the count
// is cut at the end: in 5 characters, start 3 and count 10 select 3 to 5. The caret goes to the
// start.
void VornTextEditor::setHighlightedRegion (int start, int count)
{
    const int length = m_text.length();
    if (start > length)
    {
        m_selectionStart = m_selectionEnd = length;
    }
    else
    {
        m_selectionStart = juce::jmax (0, start);
        m_selectionEnd = juce::jlimit (m_selectionStart, length, m_selectionStart + count);
    }
    m_caret = m_selectionStart;
    layout();
    repaint();
}

void VornTextEditor::setValidator (VornTextEditorValidator* validator)
{
    jassert (m_validator == nullptr); // one validator, installed once
    // edit asks it about the proposed text; setText and stepHistory don't.
    m_validator = validator;
}

//==============================================================================
float VornTextEditor::widthOf (int characters) const
{
    if (characters <= 0)
        return 0.0f;
    return m_font.getStringWidthFloat (m_text.substring (0, characters));
}

// In the text image's coordinates; the component's x is horizontalMargin more.
int VornTextEditor::getXOfIndex (int index) const
{
    return m_textOffset + juce::roundToInt (widthOf (juce::jmin (index, m_text.length())));
}

// Takes a component x and returns the nearest gap between characters, the left one on a tie. With
// edges at 0, 8 and 16, a text x of 11 is 3 from 8 and 5 from 16, so the index is 1.
int VornTextEditor::getIndexAt (int x) const
{
    const float xi = (float) (x - horizontalMargin);
    const int length = m_text.length();
    if (length == 0 || xi <= (float) m_textOffset)
        return 0;
    float previous = (float) m_textOffset;
    for (int i = 1; i <= length; ++i)
    {
        const float next = (float) m_textOffset + widthOf (i);
        if (xi <= next)
            return xi - previous <= next - xi ? i - 1 : i;
        previous = next;
    }
    return length;
}

// Works out m_textOffset, the x of the text's start in the image, and from it the caret's x.
void VornTextEditor::layout()
{
    const int area = m_textImage.getWidth();
    const int textWidth = juce::roundToInt (widthOf (m_text.length()));
    if (textWidth > area)
    {
        // Scrolling is worked out afresh from 0, so it depends on the caret and not on the last
        // scroll. With an area of 100, text 150 wide and the caret at its end, 150 - 98 = 52 gives
        // an offset of -52 and leaves two pixels for the caret.
        m_textOffset = 0;
        const int caretX = m_caret == 0 ? 0 : getXOfIndex (m_caret);
        if (caretX >= area - 2)
            m_textOffset -= caretX - (area - 2);
        else if (caretX < 0)
            m_textOffset -= caretX;
        if (area - m_textOffset - textWidth >= 2)
            m_textOffset += area - m_textOffset - textWidth - 2;
    }
    else
    {
        // Text that fits is centred unless told otherwise: 40 wide in 100 starts at 30, at 0 for
        // left and at 58 for right, which again leaves room for the caret.
        m_textOffset = (area - textWidth) / 2;
        if (alignment == left && m_textOffset > 0)
            m_textOffset = 0;
        else if (alignment == right && m_textOffset > 0)
            m_textOffset = area - textWidth - 2;
    }
    m_caretX = getXOfIndex (m_caret);
}

void VornTextEditor::rebuildTextImage()
{
    const int width = juce::jmax (1, getWidth() - 2 * horizontalMargin - rightInset);
    // Without memory for it the field shows no text until its next size brings some.
    m_textImage = ImagePixels::make (juce::Image::ARGB, width, juce::jmax (1, getHeight()), true, "a text field's text");
    // After the new image is in place, because layout reads its width.
    layout();
    repaint();
}

void VornTextEditor::resized()
{
    rebuildTextImage();
}

//==============================================================================
int VornTextEditor::wordLeftOf (int index) const
{
    // Skips spaces and then a word: in "one two", index 4 goes to 0 and the end goes to 4.
    // wordRightOf skips the word first, so it lands on the next word's start.
    while (index > 0 && juce::CharacterFunctions::isWhitespace (m_text[index - 1]))
        --index;
    while (index > 0 && ! juce::CharacterFunctions::isWhitespace (m_text[index - 1]))
        --index;
    return index;
}

int VornTextEditor::wordRightOf (int index) const
{
    const int length = m_text.length();
    while (index < length && ! juce::CharacterFunctions::isWhitespace (m_text[index]))
        ++index;
    while (index < length && juce::CharacterFunctions::isWhitespace (m_text[index]))
        ++index;
    return index;
}

void VornTextEditor::extendSelectionTo (int index)
{
    if (! hasSelection())
    {
        m_selectionStart = juce::jmin (index, m_caret);
        m_selectionEnd = juce::jmax (index, m_caret);
    }
    else
    {
        // The caret marks the end that moves, and the other end stays. With 3 to 6 selected and
        // the caret at 3, moving to 8 makes 8 to 6, which the swap turns into 6 to 8.
        if (m_caret == m_selectionStart)
            m_selectionStart = index;
        else
            m_selectionEnd = index;
        if (m_selectionStart > m_selectionEnd)
            std::swap (m_selectionStart, m_selectionEnd);
    }
    m_caret = index;
}

void VornTextEditor::moveCaret (int index, bool extendSelection)
{
    if (extendSelection)
    {
        extendSelectionTo (index);
    }
    else
    {
        m_caret = index;
        m_selectionStart = m_selectionEnd = index;
    }
}

// Builds the new text and caret in locals, so a refusal by the validator leaves the field
// untouched. Returns true when the text changed. Layout and repaint are left to the caller.
bool VornTextEditor::edit (Edit kind, bool byWord, const juce::String& insertion)
{
    juce::String proposed = m_text;
    int caret = m_caret;
    if (hasSelection())
    {
        proposed = m_text.substring (0, m_selectionStart) + m_text.substring (m_selectionEnd);
        caret = m_selectionStart;
        if (kind == Edit::insert)
        {
            // With maxLength 5 and "ell" selected in "hello", "ho" leaves room for 3, so "abcd"
            // goes in as "abc". One character is let in even if a longer text from setText leaves
            // no room.
            const juce::String fitting = insertion.substring (0, juce::jmax (1, maxLength - proposed.length()));
            proposed = proposed.substring (0, caret) + fitting + proposed.substring (caret);
            caret += fitting.length();
        }
    }
    else if (kind == Edit::backspace)
    {
        if (m_caret > 0)
        {
            caret = byWord ? wordLeftOf (m_caret) : m_caret - 1;
            proposed = m_text.substring (0, caret) + m_text.substring (m_caret);
        }
    }
    else if (kind == Edit::del)
    {
        proposed = m_text.substring (0, m_caret) + m_text.substring (m_caret + 1);
    }
    else if (m_text.length() < maxLength)
    {
        const juce::String fitting = insertion.substring (0, maxLength - m_text.length());
        proposed = m_text.substring (0, m_caret) + fitting + m_text.substring (m_caret);
        caret += fitting.length();
    }

    if (m_validator != nullptr && ! m_validator->isTextAcceptable (proposed))
        return false;

    const bool changed = proposed != m_text;
    if (changed)
    {
        // Saved while text, caret and selection still have their old values, which undo brings
        // back. The redo states followed from the text being replaced, so they go.
        remember (m_undone);
        m_redone.clear();
        m_text = proposed;
    }
    m_caret = caret;
    m_selectionStart = m_selectionEnd = caret;
    if (changed)
        callListeners ([this] (VornTextEditorListener& l) { l.textEditorTextChanged (*this); });
    return changed;
}

juce::String VornTextEditor::typeable (const juce::String& text) const
{
    juce::String kept;
    for (const auto character : text)
        if (character >= 32 && character != 127 && (allowedCharacters.isEmpty() || allowedCharacters.containsChar (character)))
            kept += juce::String::charToString (character);
    return kept;
}

void VornTextEditor::selectAll()
{
    m_selectionStart = 0;
    m_selectionEnd = m_text.length();
    // With the caret at 0 a long text shows its beginning, and a move with shift then shifts the
    // selection's start.
    m_caret = 0;
}

void VornTextEditor::copy() const
{
    if (hasSelection())
        juce::SystemClipboard::copyTextToClipboard (m_text.substring (m_selectionStart, m_selectionEnd));
}

void VornTextEditor::paste()
{
    // Only the first line; what the field would not take typed is left out.
    const juce::String line = juce::SystemClipboard::getTextFromClipboard().upToFirstOccurrenceOf ("\n", false, false)
                                  .upToFirstOccurrenceOf ("\r", false, false);
    const juce::String kept = typeable (line);
    // Inserting an empty string would still delete the selection.
    if (kept.isNotEmpty())
        edit (Edit::insert, false, kept);
}

void VornTextEditor::remember (std::vector<EditorState>& history) const
{
    if (history.size() >= undoDepth)
        history.erase (history.begin());
    history.push_back ({ m_text, m_caret, m_selectionStart, m_selectionEnd });
}

void VornTextEditor::stepHistory (std::vector<EditorState>& from, std::vector<EditorState>& to)
{
    if (from.empty())
        return;
    // The present state goes to the other list first, so the opposite step can return to it: after
    // typing b behind a, undo shows "a" and redo holds "ab".
    remember (to);
    const EditorState state = from.back();
    from.pop_back();
    m_text = state.text;
    m_caret = state.caret;
    m_selectionStart = state.selectionStart;
    m_selectionEnd = state.selectionEnd;
    callListeners ([this] (VornTextEditorListener& l) { l.textEditorTextChanged (*this); });
}

bool VornTextEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    const bool shift = mods.isShiftDown();
    const bool byWord = mods.isCtrlDown() || mods.isAltDown();
    const int code = key.getKeyCode();
    // The clipboard and history chords of every text field (and their shift and ctrl with
    // Insert and Delete forms).
    const bool command = mods.isCommandDown() && ! mods.isAltDown();
    // Ctrl with Alt is left out above, as AltGr arrives that way on Windows and types characters.
    // Codes of 256 and up are kept from being read as letters.
    const auto letter = command && code < 256 ? juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) : 0;

    // The order of the cases matters: shift with Delete cuts when there is a selection and
    // otherwise falls through to the plain Delete below, and redo's shift with z is tested before
    // undo's z.
    if (letter == 'a')
        selectAll();
    else if (letter == 'c' || (command && ! shift && code == juce::KeyPress::insertKey))
        copy();
    else if (letter == 'x' || (shift && ! command && code == juce::KeyPress::deleteKey && hasSelection()))
    {
        copy();
        // Without a selection, backspace would delete the character before the caret.
        if (hasSelection())
            edit (Edit::backspace, false, {});
    }
    else if (letter == 'v' || (shift && ! command && code == juce::KeyPress::insertKey))
        paste();
    else if ((letter == 'z' && shift) || letter == 'y')
        stepHistory (m_redone, m_undone);
    else if (letter == 'z')
        stepHistory (m_undone, m_redone);
    else if (code == juce::KeyPress::leftKey)
        moveCaret (m_caret == 0 ? 0 : (byWord ? wordLeftOf (m_caret) : m_caret - 1), shift);
    else if (code == juce::KeyPress::rightKey)
        moveCaret (m_caret >= m_text.length() ? m_text.length() : (byWord ? wordRightOf (m_caret) : m_caret + 1), shift);
    else if (code == juce::KeyPress::homeKey)
        moveCaret (0, shift);
    else if (code == juce::KeyPress::endKey)
        moveCaret (m_text.length(), shift);
    else if (code == juce::KeyPress::returnKey && ! mods.isAnyModifierKeyDown())
        callListeners ([this] (VornTextEditorListener& l) { l.textEditorReturnKeyPressed (*this); });
    else if (code == juce::KeyPress::escapeKey)
        callListeners ([this] (VornTextEditorListener& l) { l.textEditorEscapeKeyPressed (*this); });
    else if (code == juce::KeyPress::backspaceKey)
        edit (Edit::backspace, byWord, {});
    else if (code == juce::KeyPress::deleteKey)
        edit (Edit::del, false, {});
    else
    {
        const juce::juce_wchar character = key.getTextCharacter();
        if (character < 32)
            return false; // a control key: the parent may want it
        if (const auto kept = typeable (juce::String::charToString (character)); kept.isNotEmpty())
            edit (Edit::insert, false, kept);
    }

    m_lastKeyTime = juce::Time::getApproximateMillisecondCounter();
    m_caretVisible = true;
    // edit, moveCaret and stepHistory don't lay the text out, so it is done here for whichever key
    // was used.
    layout();
    repaint();
    return true;
}

bool VornTextEditor::keyStateChanged (bool isKeyDown, juce::Component*)
{
    if (! isKeyDown)
        return false;
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    if (mods.isCtrlDown())
        return false;
    if (mods.isAltDown() && juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::F4Key))
        return false;
    return true; // so that the parent's shortcuts do not fire while typing
}

void VornTextEditor::timerCallback()
{
    // Unsigned subtraction stays right when the millisecond counter wraps round to 0.
    if (juce::Time::getApproximateMillisecondCounter() - m_lastKeyTime < (juce::uint32) caretHoldMs)
        return;
    m_caretVisible = ! m_caretVisible;
    repaint();
}

//==============================================================================
void VornTextEditor::focusGained (FocusChangeType)
{
    // Typing then replaces the old text. After a click, mouseDown runs next and collapses the
    // selection to the clicked place.
    selectAll();
    layout();
    repaint();
}

void VornTextEditor::focusLost (FocusChangeType)
{
    m_selectionStart = m_selectionEnd = m_caret;
    callListeners ([this] (VornTextEditorListener& l) { l.textEditorFocusLost (*this); });
    repaint();
}

void VornTextEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    moveCaret (getIndexAt (e.x), false);
    layout();
    repaint();
}

void VornTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // Repeats the drag while the mouse is held still, so that beyond an edge the selection keeps
    // moving a character at a time and layout scrolls after it.
    beginDragAutoRepeat (dragRepeatMs);
    const int x = e.x - horizontalMargin;
    if (x < 0)
        extendSelectionTo (juce::jmax (0, m_caret - 1));
    else if (x > m_textImage.getWidth())
        extendSelectionTo (juce::jmin (m_text.length(), m_caret + 1));
    else
        extendSelectionTo (getIndexAt (e.x));
    layout();
    repaint();
}

void VornTextEditor::mouseUp (const juce::MouseEvent& e)
{
    m_caret = getIndexAt (e.x);
    layout();
    repaint();
}

void VornTextEditor::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    selectAll();
    layout();
    repaint();
}

//==============================================================================
void VornTextEditor::paint (juce::Graphics& g)
{
    paintThreeSlice (g, m_frame, getWidth(), getHeight());
    if (! m_textImage.isValid())
        return;

    // The image is reused, so the last text has to be wiped. Drawing into it also clips long text
    // to the area between the margins.
    m_textImage.clear (m_textImage.getBounds());
    {
        juce::Graphics t (m_textImage);
        const int lineHeight = (int) m_lineHeight;
        if (isEnabled() && hasSelection())
        {
            // Measured when a selection is first painted after setFont has zeroed it: half the
            // height, rounded up, so 11 gives 6.
            if (m_highlightRadius == 0)
                m_highlightRadius = juce::jmax (1, ((int) VornFonts::getTextHeight (m_font, "0", VornFonts::tallestInkMode) + 1) / 2);
            const int pad = (m_textY - 2) / 2;
            const int x0 = getXOfIndex (m_selectionStart) - m_highlightRadius;
            const int x1 = getXOfIndex (m_selectionEnd) + m_highlightRadius;
            t.setColour (selectionColour == notSet ? defaultSelection : selectionColour);
            t.fillRoundedRectangle ((float) x0, (float) (m_textY - pad), (float) (x1 - x0), (float) (lineHeight + 2 * pad),
                                    (float) m_highlightRadius);
        }

        juce::Colour colour = isEnabled() ? (textColour == notSet ? textGrey : textColour)
                                          : (disabledTextColour == notSet ? disabledGrey : disabledTextColour);
        t.setColour (colour);
        t.setFont (m_font);
        // The box reaches 20 pixels past the image, as drawText leaves out characters that don't
        // fit; one cut by the right edge is thus still drawn in part.
        t.drawText (m_text, juce::Rectangle<int> (m_textOffset, m_textY, m_textImage.getWidth() - m_textOffset + 20, lineHeight),
                    juce::Justification (juce::Justification::centredLeft), false);

        if (m_caretVisible && hasKeyboardFocus (false) && ! hasSelection())
        {
            t.setColour (caretColour == notSet ? textGrey : caretColour);
            t.fillRect (m_caretX, m_textY - 1, 2, lineHeight);
        }
    }
    g.drawImageAt (m_textImage, horizontalMargin, 0);
}
} // namespace Linkora
