#include "LineBreaks.h"

#include "platform/FontFileTypeface.h"

#include <algorithm>
#include <initializer_list>

namespace Linkora
{
namespace
{
bool isBlank (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c); }

bool isOneOf (juce::juce_wchar c, std::initializer_list<juce::juce_wchar> set)
{
    return std::find (set.begin(), set.end(), c) != set.end();
}

/** Closing punctuation, marks that lengthen or repeat the sound before them, and small
    kana: they belong to the character before and never start a line. */
bool mayNotStartLine (juce::juce_wchar c)
{
    if (isOneOf (c, { ')', ']', '}', ',', '.', ':', ';', '!', '?', '%',
                      0x2019, 0x201d, 0x2025, 0x2026, 0x2010, 0x00bb,             // ’ ” ‥ … ‐ »
                      0x3001, 0x3002, 0x3009, 0x300b, 0x300d, 0x300f, 0x3011,     // 、。〉》」』】
                      0x3015, 0x3017, 0x3019, 0x301b, 0x301c, 0x301f, 0x3005,     // 〕〗〙〛〜〟々
                      0x303b, 0x309b, 0x309c, 0x309d, 0x309e, 0x30a0, 0x30fb,     // 〻゛゜ゝゞ゠・
                      0x30fc, 0x30fd, 0x30fe,                                     // ーヽヾ
                      0xff01, 0xff05, 0xff09, 0xff0c, 0xff0e, 0xff1a, 0xff1b,     // ！％），．：；
                      0xff1f, 0xff3d, 0xff5d, 0xff5e, 0xff60, 0xff61, 0xff63,     // ？］｝～｠｡｣
                      0xff64, 0xff65, 0xff70, 0xff9e, 0xff9f }))                  // ､･ｰﾞﾟ
        return true;
    // Small kana: ぁぃぅぇぉ っ ゃゅょ ゎ ゕゖ, their katakana, and the half-width ones.
    if (isOneOf (c, { 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308e, 0x3095, 0x3096,
                      0x30a1, 0x30a3, 0x30a5, 0x30a7, 0x30a9, 0x30c3, 0x30e3, 0x30e5, 0x30e7, 0x30ee, 0x30f5, 0x30f6 }))
        return true;
    return (c >= 0x31f0 && c <= 0x31ff) || (c >= 0xff67 && c <= 0xff6f);
}

/** Opening brackets and quotes: they belong to the character after and never end a line. */
bool mayNotEndLine (juce::juce_wchar c)
{
    return isOneOf (c, { '(', '[', '{', 0x2018, 0x201c, 0x00ab,                    // ‘ “ «
                         0x3008, 0x300a, 0x300c, 0x300e, 0x3010, 0x3014, 0x3016,    // 〈《「『【〔〖
                         0x3018, 0x301a, 0x301d,                                    // 〘〚〝
                         0xff08, 0xff3b, 0xff5b, 0xff5f, 0xff62 });                 // （［｛｟｢
}

/** Korean letters: Korean is written with blanks between its words and breaks at them, as
    Latin text does; its syllables are the letters of a word, never a place to break. */
bool isHangul (juce::juce_wchar c)
{
    return (c >= 0x1100 && c <= 0x11ff)       // jamo
        || (c >= 0x3130 && c <= 0x318f)       // compatibility jamo
        || (c >= 0xa960 && c <= 0xa97f)       // jamo extended-A
        || (c >= 0xac00 && c <= 0xd7ff)       // syllables, jamo extended-B
        || (c >= 0xffa0 && c <= 0xffdc);      // half-width jamo
}

/** Characters between any two of which a line may break: Chinese and Japanese. */
bool breaksBetweenCharacters (juce::juce_wchar c) { return LineBreaks::isCjk (c) && ! isHangul (c); }

/** Text in an array of characters, so that neighbours are found by index. */
std::vector<juce::juce_wchar> charactersOf (const juce::String& text)
{
    std::vector<juce::juce_wchar> characters;
    characters.reserve ((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        characters.push_back (*p);
    return characters;
}

juce::String stringOf (const std::vector<juce::juce_wchar>& characters, size_t start, size_t end)
{
    juce::String piece;
    piece.preallocateBytes (4 * (end - start) + 1);
    for (auto i = start; i < end; ++i)
        piece += juce::String::charToString (characters[i]);
    return piece;
}

juce::StringArray cut (const std::vector<juce::juce_wchar>& characters, const std::vector<size_t>& positions)
{
    juce::StringArray pieces;
    size_t start = 0;
    for (const auto position : positions)
        if (position > start)
        {
            pieces.add (stringOf (characters, start, position));
            start = position;
        }
    if (start < characters.size())
        pieces.add (stringOf (characters, start, characters.size()));
    return pieces;
}

/** The full stops, exclamation and question marks that end a Chinese or Japanese sentence. */
bool endsSentence (juce::juce_wchar c)
{
    return isOneOf (c, { 0x3002, 0xff01, 0xff0e, 0xff1f, 0xff61 });  // 。！．？｡
}

/** A paragraph or sentence of Chinese or Japanese text never ends on a line that holds its
    last character alone (with the punctuation that follows it, "い。"): the character before
    it keeps it company, so the break before the last character is none. So does a sentence
    that a Latin word or a path follows: that moves to the next line whole and left "た。"
    alone. (Before Chinese or Japanese text the sentence's end goes on on its line.) */
void keepLastCharactersTogether (const std::vector<juce::juce_wchar>& text, std::vector<bool>& breaks)
{
    for (size_t end = 0; end <= text.size(); ++end)
    {
        const bool paragraphEnds = end == text.size() || text[end] == '\n' || text[end] == '\r';
        const bool latinFollows = end > 0 && end < text.size() && endsSentence (text[end - 1]) && ! breaksBetweenCharacters (text[end]);
        if (! paragraphEnds && ! latinFollows)
            continue;
        size_t last = end;
        while (last > 0 && (isBlank (text[last - 1]) || mayNotStartLine (text[last - 1])))
            --last;
        if (last < 2 || last > end)
            continue;
        const size_t lastCharacter = last - 1;
        if (breaksBetweenCharacters (text[lastCharacter]) && breaksBetweenCharacters (text[lastCharacter - 1]))
            breaks[lastCharacter] = false;
    }
}
} // namespace

bool LineBreaks::isCjk (juce::juce_wchar c)
{
    return (c >= 0x1100 && c <= 0x11ff)       // hangul jamo
        || (c >= 0x2e80 && c <= 0x2fff)       // radicals, ideographic description
        || (c >= 0x3000 && c <= 0x33ff)       // CJK punctuation, kana, bopomofo, compatibility jamo, enclosed
        || (c >= 0x3400 && c <= 0x4dbf)       // ideographs, extension A
        || (c >= 0x4e00 && c <= 0x9fff)       // ideographs
        || (c >= 0xa960 && c <= 0xa97f)       // hangul jamo extended-A
        || (c >= 0xac00 && c <= 0xd7ff)       // hangul syllables, jamo extended-B
        || (c >= 0xf900 && c <= 0xfaff)       // compatibility ideographs
        || (c >= 0xfe30 && c <= 0xfe4f)       // compatibility forms
        || (c >= 0xff00 && c <= 0xffef)       // full-width and half-width forms
        || (c >= 0x20000 && c <= 0x3ffff);    // ideographs of the supplementary planes
}

std::vector<bool> LineBreaks::opportunities (const std::vector<juce::juce_wchar>& text)
{
    std::vector<bool> breaks (text.size(), false);
    for (size_t i = 1; i < text.size(); ++i)
    {
        const auto c = text[i];
        if (isBlank (c))
            continue;  // blanks stay at the end of the line they follow
        const auto before = text[i - 1];
        if (isBlank (before))
        {
            size_t j = i - 1;
            while (j > 0 && isBlank (text[j - 1]))
                --j;
            if (j == 0)
            {
                breaks[i] = true;
                continue;
            }
            const auto word = text[j - 1];
            if (! breaksBetweenCharacters (word) && ! breaksBetweenCharacters (c))
                breaks[i] = true;  // Latin and Korean words: after every blank
            else if (breaksBetweenCharacters (word) && breaksBetweenCharacters (c))
                breaks[i] = ! mayNotStartLine (c) && ! mayNotEndLine (word);
            // A blank between CJK text and a Latin word or a number only spaces them: it
            // keeps them together like the letters of one word.
            continue;
        }
        if (mayNotStartLine (c) || mayNotEndLine (before))
            continue;
        breaks[i] = breaksBetweenCharacters (before) || breaksBetweenCharacters (c);
    }
    keepLastCharactersTogether (text, breaks);
    return breaks;
}

std::vector<bool> LineBreaks::opportunities (const juce::String& text)
{
    return opportunities (charactersOf (text));
}

namespace
{
/** The text cut at its break opportunities; the blanks before a break go with the piece
    after it (leading) or stay with the piece before it. */
juce::StringArray splitAtBreaks (const juce::String& text, bool blanksLead)
{
    const auto characters = charactersOf (text);
    const auto breaks = LineBreaks::opportunities (characters);
    std::vector<size_t> positions;
    for (size_t i = 1; i < characters.size(); ++i)
    {
        if (! breaks[i])
            continue;
        auto start = i;
        while (blanksLead && start > 0 && isBlank (characters[start - 1]))
            --start;
        positions.push_back (start);
    }
    return cut (characters, positions);
}
} // namespace

juce::StringArray LineBreaks::splitWithLeadingBlanks (const juce::String& text) { return splitAtBreaks (text, true); }

juce::StringArray LineBreaks::splitWithTrailingBlanks (const juce::String& text) { return splitAtBreaks (text, false); }

void LineBreaks::addWrappedText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text,
                                 float x, float y, float maxLineWidth, juce::Justification justification, float leading)
{
    const int first = glyphs.getNumGlyphs();
    glyphs.addLineOfText (font, text, x, y);
    const int end = glyphs.getNumGlyphs();

    std::vector<juce::juce_wchar> characters;
    for (int i = first; i < end; ++i)
        characters.push_back (glyphs.getGlyph (i).getCharacter());
    const auto breaks = opportunities (characters);
    const auto charAt = [&] (int index) { return characters[(size_t) (index - first)]; };

    // A face measured by its em box still spaces its lines as widely as its design asks.
    const auto* face = dynamic_cast<const Platform::FontFileTypeface*> (font.getTypefacePtr().get());
    const float lineStep = font.getHeight() * (face != nullptr ? face->getLineSpacing() : 1.0f) + leading;
    const float firstBaseline = y;
    int lineStart = first;
    while (lineStart < end)
    {
        // A line holds at least one glyph, however narrow the width.
        int i = lineStart;
        if (charAt (i) != '\n' && charAt (i) != '\r')
            ++i;

        const float lineMaxX = glyphs.getGlyph (lineStart).getLeft() + maxLineWidth;
        int lastBreak = -1;
        for (; i < end; ++i)
        {
            const auto c = charAt (i);
            if (c == '\r' || c == '\n')
            {
                ++i;
                if (c == '\r' && i < end && charAt (i) == '\n')
                    ++i;
                break;
            }
            // A blank that starts the line is no place to break after: that would leave a
            // line of nothing.
            if (breaks[(size_t) (i - first)] && (! isBlank (charAt (i - 1)) || i - 1 > lineStart))
                lastBreak = i;
            const auto& glyph = glyphs.getGlyph (i);
            if (! glyph.isWhitespace() && glyph.getRight() - 0.0001f >= lineMaxX)
            {
                if (lastBreak >= 0)
                    i = lastBreak;
                break;
            }
        }

        const float lineLeft = glyphs.getGlyph (lineStart).getLeft();
        float lineRight = lineLeft;
        for (int j = i; --j >= lineStart;)
            if (! glyphs.getGlyph (j).isWhitespace())
            {
                lineRight = glyphs.getGlyph (j).getRight();
                break;
            }

        float shift = 0.0f;
        if (justification.testFlags (juce::Justification::horizontallyCentred))
            shift = (maxLineWidth - (lineRight - lineLeft)) * 0.5f;
        else if (justification.testFlags (juce::Justification::right))
            shift = maxLineWidth - (lineRight - lineLeft);
        glyphs.moveRangeOfGlyphs (lineStart, i - lineStart, x + shift - lineLeft, y - firstBaseline);

        lineStart = i;
        y += lineStep;
    }
}

void LineBreaks::drawWrappedText (juce::Graphics& g, const juce::String& text, int x, int baselineY, int maxLineWidth,
                                  juce::Justification justification, float leading)
{
    if (text.isEmpty())
        return;
    juce::GlyphArrangement glyphs;
    addWrappedText (glyphs, g.getCurrentFont(), text, (float) x, (float) baselineY, (float) maxLineWidth, justification,
                    leading);
    glyphs.draw (g);
}
} // namespace Linkora
