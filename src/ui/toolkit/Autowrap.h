#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace Linkora
{
/** One item of an Autowrap: a run of text, one character or an embedded component. */
struct AutowrapRecord
{
    enum Kind
    {
        text,
        character,
        component
    };

    Kind kind = text;
    juce::String content;
    juce::juce_wchar ch = 0;
    juce::Component* item = nullptr;
    /** Measured once, on the first layout (-1 until then). */
    int width = -1;
    /** A text that may be cut between its characters when it is wider than a whole line. */
    bool splittable = false;
};

/**
    Lays a mixed sequence of text and components out in lines inside an owner component,
    wrapping at the owner's width the way a paragraph with embedded links flows. Each run
    of text on a line becomes a juce::Label child of the owner, named "autowrap-label-" and a
    number; the components are placed between them.

    Words are separated by the separator given (the interface language's, VornLocale::
    getWordSeparator): with a blank, lines break between words, and a word too long for any
    line stands on a line of its own. With the empty separator (Chinese, Japanese, Korean)
    lines break where LineBreaks allows: between characters, but not before closing
    punctuation, after an opening bracket or inside a Latin word or number; a piece wider
    than a whole line is cut between its characters. A line feed always breaks.

    A short-lived object: users build one on the stack, fill it and call layout. Laying out
    again (with a new Autowrap over the same owner) replaces the labels of the last layout.
    Message thread only.
*/
class Autowrap
{
public:
    /** The name prefix of the labels the layout makes. */
    static constexpr const char* labelPrefix = "autowrap-label-";

    /** `justification` 1 centres each line in the owner's width; other values start lines at x 0. */
    Autowrap (juce::Component& owner, const juce::String& separator, const juce::Font& font, juce::Colour colour,
              int justification);
    virtual ~Autowrap() = default;

    /** A label of the layout: no border, the font and colour, as wide as its text. */
    virtual juce::Label* createLabel (const juce::String& name, const juce::String& text, const juce::Font& font,
                                      juce::Colour colour);

    /** Appends an embedded component (not null); the caller keeps ownership. */
    void addComponent (juce::Component* component);
    /** Appends one character. */
    void addCharacter (juce::juce_wchar character);
    /** Appends a text as one unbreakable run. */
    void addText (const juce::String& text);
    /** Appends a text cut into words and separators (or, with the empty separator, the pieces
        between its break opportunities and blanks). */
    void setText (const juce::String& text);
    /** Appends a component that the next layout takes out of the owner before placing it again. */
    void addOwnedComponent (juce::Component* component);

    /** Forces every line to this height (0: each line as tall as its tallest item). */
    void setLineHeight (int height) { m_lineHeight = height; }
    /** After a layout: the height of the last line laid out. */
    int getLineHeight() const { return m_lineHeight; }
    /** After a layout: the right and bottom edges of what was placed. */
    int getRight() const { return m_right; }
    int getBottom() const { return m_bottom; }

    /** What a layout of a text took: the height of its last line, its right and bottom edges. */
    struct Extent
    {
        int lineHeight = 0, right = 0, bottom = 0;
    };

    /** Lays `text` out in `owner` in the interface language's way (its word separator), the
        lines `lineHeight` high (0: automatic). A word wider than the owner is drawn smaller
        (down to seven tenths of the font) rather than cut. The widgets that wrap their text
        use this. */
    static Extent wrapText (juce::Component& owner, const juce::String& text, const juce::Font& font, juce::Colour colour,
                            int justification, int lineHeight);

    /** Gives every child label of `owner` the text colour. */
    static void recolourLabels (juce::Component& owner, juce::Colour colour);

    /** Removes the labels of the last layout (always) and lays the records out in the owner
        (when there are records and the owner has a size). */
    void layout();

private:
    struct LineItem
    {
        juce::Component* component;
        bool isLabel;
    };

    int measure (AutowrapRecord& record) const;
    int characterWidth (juce::juce_wchar c) const;
    void removeOldLabels();

    juce::Font m_font;
    juce::Colour m_colour;
    juce::Component& m_owner;
    juce::String m_separator;
    int m_justification;
    int m_lineHeight = 0;
    int m_right = 0, m_bottom = 0;
    std::vector<AutowrapRecord> m_records;
    std::vector<juce::Component*> m_ownedComponents;

    JUCE_DECLARE_NON_COPYABLE (Autowrap)
};
} // namespace Linkora
