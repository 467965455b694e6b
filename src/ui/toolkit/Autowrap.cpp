#include "Autowrap.h"
#include "LineBreaks.h"
#include "core/VornLocale.h"

#include <cmath>

namespace Linkora
{
namespace
{
/** The width of a label showing `text`: rounded up, since a label a fraction narrower than
    its text would squeeze it. */
int labelWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** How much smaller a word that does not fit its width may be drawn: below this it would no
    longer read, and the word is cut instead. */
constexpr float smallestWordScale = 0.7f;

/** The font to wrap `text` in `width`: smaller when one of its words is wider than the whole
    width, since such a word cannot wrap and would be cut at the edge. */
juce::Font fontFittingEveryWord (const juce::Font& font, const juce::String& text, int width)
{
    if (width <= 0)
        return font;
    // The pieces a line cannot break inside: Latin words, or single CJK characters.
    float widest = 0.0f;
    for (const auto& piece : LineBreaks::splitWithTrailingBlanks (text))
        widest = juce::jmax (widest, font.getStringWidthFloat (piece.trim()));
    if (widest <= (float) width)
        return font;
    return font.withHeight (font.getHeight() * juce::jmax (smallestWordScale, (float) width / widest));
}
} // namespace

Autowrap::Autowrap (juce::Component& owner, const juce::String& separator, const juce::Font& font, juce::Colour colour,
                    int justification)
    : m_font (font), m_colour (colour), m_owner (owner), m_separator (separator), m_justification (justification)
{
}

juce::Label* Autowrap::createLabel (const juce::String& name, const juce::String& text, const juce::Font& font,
                                    juce::Colour colour)
{
    auto* label = new juce::Label (name, text);
    label->setBorderSize ({});
    label->setFont (font);
    label->setColour (juce::Label::textColourId, colour);
    label->setJustificationType (juce::Justification::centredLeft);
    const int width = labelWidth (font, text);
    const int height = 2 * juce::jmax ((int) font.getAscent() + 1, (int) font.getDescent() + 1);
    label->setSize (width, height);
    return label;
}

void Autowrap::addComponent (juce::Component* component)
{
    jassert (component != nullptr);
    if (component == nullptr)
        return;
    AutowrapRecord record;
    record.kind = AutowrapRecord::component;
    record.item = component;
    m_records.push_back (record);
}

void Autowrap::addCharacter (juce::juce_wchar character)
{
    AutowrapRecord record;
    record.kind = AutowrapRecord::character;
    record.ch = character;
    m_records.push_back (record);
}

void Autowrap::addText (const juce::String& text)
{
    AutowrapRecord record;
    record.kind = AutowrapRecord::text;
    record.content = text;
    m_records.push_back (record);
}

void Autowrap::setText (const juce::String& text)
{
    if (text.isEmpty())
        return;
    if (m_separator.isNotEmpty())
    {
        const juce::String breaks = m_separator + "\n";
        juce::String word;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (breaks.containsChar (c))
            {
                if (word.isNotEmpty())
                    addText (word);
                word.clear();
                addCharacter (c);
            }
            else
            {
                word += juce::String::charToString (c);
            }
        }
        if (word.isNotEmpty())
            addText (word);
        return;
    }
    // Without a word separator (Chinese, Japanese, Korean) lines break where LineBreaks
    // allows, as in every box of the skin; a piece too wide for a whole line may still be cut
    // between its characters.
    for (const auto& piece : LineBreaks::splitWithTrailingBlanks (text))
    {
        int end = piece.length();
        while (end > 0 && juce::CharacterFunctions::isWhitespace (piece[end - 1]))
            --end;
        if (end > 0)
        {
            addText (piece.substring (0, end));
            m_records.back().splittable = true;
        }
        for (auto p = (piece.getCharPointer() + end); ! p.isEmpty(); ++p)
            addCharacter (*p);
    }
}

void Autowrap::addOwnedComponent (juce::Component* component)
{
    addComponent (component);
    if (component != nullptr)
        m_ownedComponents.push_back (component);
}

Autowrap::Extent Autowrap::wrapText (juce::Component& owner, const juce::String& text, const juce::Font& font,
                                     juce::Colour colour, int justification, int lineHeight)
{
    Autowrap wrap (owner, VornLocale::getWordSeparator(), fontFittingEveryWord (font, text, owner.getWidth()), colour,
                   justification);
    wrap.setLineHeight (lineHeight);
    wrap.setText (text);
    wrap.layout();
    return { wrap.getLineHeight(), wrap.getRight(), wrap.getBottom() };
}

void Autowrap::recolourLabels (juce::Component& owner, juce::Colour colour)
{
    for (auto* child : owner.getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            child->setColour (juce::Label::textColourId, colour);
}

//==============================================================================
int Autowrap::characterWidth (juce::juce_wchar c) const
{
    if (c == '\n')
        return 0;
    // Measured between two letters, so that a blank gets its real advance.
    return juce::roundToInt (m_font.getStringWidthFloat ("x" + juce::String::charToString (c) + "x")
                             - m_font.getStringWidthFloat ("xx"));
}

int Autowrap::measure (AutowrapRecord& record) const
{
    if (record.width < 0)
    {
        switch (record.kind)
        {
            case AutowrapRecord::text: record.width = labelWidth (m_font, record.content); break;
            case AutowrapRecord::character: record.width = characterWidth (record.ch); break;
            case AutowrapRecord::component: record.width = record.item->getWidth(); break;
        }
    }
    return record.width;
}

void Autowrap::removeOldLabels()
{
    for (int i = m_owner.getNumChildComponents(); --i >= 0;)
    {
        auto* child = m_owner.getChildComponent (i);
        if (child->getName().startsWith (labelPrefix))
        {
            m_owner.removeChildComponent (i);
            delete child;
        }
    }
    for (auto* component : m_ownedComponents)
        m_owner.removeChildComponent (component);
}

void Autowrap::layout()
{
    // The old labels go first, even when nothing is laid out: an emptied text or a
    // collapsed owner must not keep showing the last layout's words.
    removeOldLabels();
    const int ownerWidth = m_owner.getWidth();
    if (m_records.empty() || ownerWidth == 0 || m_owner.getHeight() == 0)
        return;

    m_right = m_bottom = 0;
    const int space = characterWidth (' ');
    const int fixedLineHeight = m_lineHeight;
    int emptyLineHeight = 0;  // the height of a label, for a line that holds nothing

    std::vector<LineItem> line;
    int lineWidth = 0, y = 0, labelNumber = 0;
    juce::String run;

    const auto placeOnLine = [&] (juce::Component* component, bool isLabel) {
        if (! line.empty() && line.back().isLabel != isLabel)
            lineWidth += space;
        lineWidth += component->getWidth();
        line.push_back ({ component, isLabel });
        m_owner.addAndMakeVisible (component);
    };

    const auto flushRun = [&] {
        const auto text = run.trim();
        run.clear();
        if (text.isEmpty())
            return;
        auto* label = createLabel (labelPrefix + juce::String (labelNumber++), text, m_font, m_colour);
        emptyLineHeight = label->getHeight();
        placeOnLine (label, true);
    };

    const auto layOutLine = [&] (bool endedByLineFeed) {
        int height = fixedLineHeight;
        if (height == 0)
            for (const auto& item : line)
                height = juce::jmax (height, item.component->getHeight());
        if (line.empty() && height == 0 && endedByLineFeed)
            height = emptyLineHeight > 0 ? emptyLineHeight : juce::roundToInt (m_font.getHeight());
        int x = m_justification == 1 ? (ownerWidth - lineWidth) / 2 : 0;
        for (size_t i = 0; i < line.size(); ++i)
        {
            auto* component = line[i].component;
            if (i > 0 && line[i].isLabel != line[i - 1].isLabel)
                x += space;
            component->setCentrePosition (x + component->getWidth() / 2, y + height / 2);
            x += component->getWidth();
            m_right = juce::jmax (m_right, component->getRight());
            m_bottom = juce::jmax (m_bottom, component->getBottom());
        }
        if (! line.empty() || endedByLineFeed)
        {
            m_lineHeight = height;
            y += height;
        }
        line.clear();
        lineWidth = 0;
    };

    const auto isBlank = [] (const AutowrapRecord& r) {
        return r.kind == AutowrapRecord::character && juce::CharacterFunctions::isWhitespace (r.ch);
    };

    const auto addPiece = [&] (const juce::String& piece, bool blank) {
        const bool lineIsEmpty = line.empty() && run.isEmpty();
        if (lineIsEmpty && blank)
            return;  // a line never starts with a blank
        // The run is measured as the label it becomes: summing the rounded widths of its
        // pieces drifts by up to a pixel per piece, enough to push a line of many
        // characters past the owner's edge.
        const int gap = ! line.empty() && ! line.back().isLabel ? space : 0;
        if (! lineIsEmpty && lineWidth + gap + labelWidth (m_font, (run + piece).trim()) > ownerWidth)
        {
            flushRun();
            layOutLine (false);
            if (blank)
                return;
        }
        run += piece;
    };

    for (auto& record : m_records)
    {
        if (record.kind == AutowrapRecord::component)
        {
            const int width = measure (record);
            flushRun();
            const int gap = ! line.empty() && line.back().isLabel ? space : 0;
            if (! line.empty() && lineWidth + gap + width > ownerWidth)
                layOutLine (false);
            placeOnLine (record.item, false);
            continue;
        }
        if (record.kind == AutowrapRecord::character && record.ch == '\n')
        {
            flushRun();
            layOutLine (true);
            continue;
        }
        if (record.kind == AutowrapRecord::text && record.splittable && measure (record) > ownerWidth)
        {
            for (auto p = record.content.getCharPointer(); ! p.isEmpty(); ++p)
                addPiece (juce::String::charToString (*p), juce::CharacterFunctions::isWhitespace (*p));
            continue;
        }
        addPiece (record.kind == AutowrapRecord::text ? record.content : juce::String::charToString (record.ch),
                  isBlank (record));
    }
    flushRun();
    layOutLine (false);
}
} // namespace Linkora
