#pragma once

#include "SkinPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Linkora
{
class VornTheme;
class VornTextEditor;

/** Told of what happens in a VornTextEditor. Listeners are called from the last added to
    the first. Message thread. */
class VornTextEditorListener
{
public:
    virtual ~VornTextEditorListener() = default;
    virtual void textEditorTextChanged (VornTextEditor& editor) = 0;
    virtual void textEditorReturnKeyPressed (VornTextEditor& editor) = 0;
    virtual void textEditorEscapeKeyPressed (VornTextEditor& editor) = 0;
    virtual void textEditorFocusLost (VornTextEditor& editor) = 0;
    virtual void textEditorFontChanged (VornTextEditor& editor) = 0;
};

/** Vets every edit of a VornTextEditor before it takes effect. */
class VornTextEditorValidator
{
public:
    virtual ~VornTextEditorValidator() = default;
    virtual bool isTextAcceptable (const juce::String& proposedText) = 0;
};

/**
    The program's one-line text field: its own text, caret and selection, laid out in an
    off-screen image that scrolls horizontally to keep the caret in view, on a three-slice
    field frame from the theme's art. An edit that the validator refuses leaves the text,
    caret and selection as they were. Message thread only.
*/
class VornTextEditor : public juce::Component, private juce::Timer, public juce::KeyListener
{
public:
    static constexpr int caretBlinkMs = 380;
    static constexpr int caretHoldMs = 500;   // the caret stays on this long after a key
    static constexpr int dragRepeatMs = 100;
    static constexpr int defaultMaxLength = 1000;

    enum Alignment { centred = 0, left = 1, right = 2 };

    /** The frame is the theme's field art of the kind `name` (the default field art
        without a theme); the height is that of the frame's left end. */
    VornTextEditor (const VornTheme* theme, const juce::String& name, int width);
    ~VornTextEditor() override;

    juce::String getText() const { return m_text; }
    /** Replaces the text; a selection of everything stays a selection of everything. */
    void setText (const juce::String& text, bool notify);

    const juce::Font& getFont() const { return m_font; }
    void setFont (const juce::Font& font);

    /** Selects `count` characters from `start` and puts the caret at `start`. */
    void setHighlightedRegion (int start, int count);
    juce::Range<int> getHighlightedRegion() const { return { m_selectionStart, juce::jmax (m_selectionStart, m_selectionEnd) }; }
    bool hasSelection() const { return m_selectionEnd > m_selectionStart; }
    int getCaretIndex() const { return m_caret; }

    void addListener (VornTextEditorListener* listener) { m_listeners.addIfNotAlreadyThere (listener); }
    void removeListener (VornTextEditorListener* listener) { m_listeners.removeFirstMatchingValue (listener); }

    // Plain settings; colours of (1,1,1) mean "not set" (the default greys are used).
    juce::Colour textColour { 0xff010101 }, disabledTextColour { 0xff010101 };
    /** Behind selected text, and the caret: a field of a dark face needs its own. */
    juce::Colour selectionColour { 0xff010101 }, caretColour { 0xff010101 };
    juce::String allowedCharacters;  // empty: any
    int maxLength = defaultMaxLength;
    int alignment = centred;
    int rightInset = 0;  // taken from the text area at the right
    int horizontalMargin = 6;

    /** The character index nearest to x (component pixels); a tie goes left. */
    int getIndexAt (int x) const;
    /** The x of a character index inside the off-screen text image. */
    int getXOfIndex (int index) const;
    int getTextOffset() const { return m_textOffset; }
    int getTextAreaWidth() const { return m_textImage.getWidth(); }
    int getTextY() const { return m_textY; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** The editor is its own key listener: the arrows, Home and End move the caret (with
        shift they select, with ctrl or alt by words), return and escape go to the
        listeners, backspace, delete and printable characters edit. Ctrl with A selects
        everything, with C, X and V copies, cuts and pastes (so do ctrl+Insert, shift+Delete
        and shift+Insert), with Z undoes and with Y or shift+Z redoes. A paste is taken as
        typing: characters the field does not take are left out, what passes the maximum
        length is cut, and a text the validator refuses changes nothing. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    /** Claims a key going down, so that the parent's shortcuts do not fire while typing;
        ctrl chords and Alt+F4 pass. */
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

protected:
    /** Installs the one validator (a subclass, once, in its constructor). */
    void setValidator (VornTextEditorValidator* validator);
    /** Recomputes the text line from the font's height (subclasses measure their own). */
    void setLineMetrics (float lineHeight, int textY);
    /** Recreates the off-screen image for the current size and re-lays out. */
    void rebuildTextImage();

private:
    enum class Edit { backspace, del, insert };

    /** What an undo or redo brings back. */
    struct EditorState
    {
        juce::String text;
        int caret, selectionStart, selectionEnd;
    };
    static constexpr size_t undoDepth = 100;

    void timerCallback() override;

    void layout();
    float widthOf (int characters) const;
    void moveCaret (int index, bool extendSelection);
    void extendSelectionTo (int index);
    int wordLeftOf (int index) const;
    int wordRightOf (int index) const;
    bool edit (Edit kind, bool byWord, const juce::String& insertion);
    /** The characters of the text that the field takes when typed. */
    juce::String typeable (const juce::String& text) const;
    void selectAll();
    void copy() const;
    void paste();
    void remember (std::vector<EditorState>& history) const;
    /** Undoes (from the undone edits) or redoes (from the redone ones). */
    void stepHistory (std::vector<EditorState>& from, std::vector<EditorState>& to);
    void lineMetricsFromFont();

    template <typename Call>
    void callListeners (Call call)
    {
        for (int i = m_listeners.size(); --i >= 0;)
            if (i < m_listeners.size())
                call (*m_listeners.getUnchecked (i));
    }

    juce::Font m_font;
    juce::String m_text;
    int m_textOffset = 0;
    int m_highlightRadius = 0;
    int m_selectionStart = 0, m_selectionEnd = 0;
    int m_caret = 0;
    int m_caretX = 0;
    bool m_caretVisible = true;
    juce::uint32 m_lastKeyTime = 0;
    juce::Array<VornTextEditorListener*> m_listeners;
    VornTextEditorValidator* m_validator = nullptr;
    std::vector<EditorState> m_undone, m_redone;
    const VornTheme* m_theme;
    ThreeSlice m_frame;
    juce::Image m_textImage;
    int m_textY = 0;
    float m_lineHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTextEditor)
};
} // namespace Linkora
