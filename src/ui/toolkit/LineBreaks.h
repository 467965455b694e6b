#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Linkora
{
/**
    Where a line of text may end, and the wrapping of text by those places: every routine of
    the skin that wraps text asks here, so a label, a box and a message wrap alike.

    Latin text breaks after blanks only, and so does Korean, which is written with blanks
    between its words. Chinese and Japanese text has no blanks between words: a line may end
    between any two of its characters, except that no line
    starts with closing punctuation, a prolonged-sound mark or a small kana (、。）」ー っ ャ
    ...) and none ends with an opening bracket (（「『...). A Latin word or a number inside
    such text stays whole, and so does a blank between it and the CJK text around it, so a
    name is never left alone at the end of a line ("VornNet を", "（エラー 68）").

    A word wider than a whole line is cut where it overflows, as a last resort.
*/
class LineBreaks
{
public:
    /** One flag a character: true where a line may start at that character (never at 0). */
    static std::vector<bool> opportunities (const std::vector<juce::juce_wchar>& text);
    static std::vector<bool> opportunities (const juce::String& text);

    /** The text cut at its break opportunities, each piece keeping the blanks before it
        (joined, the pieces give the text back). */
    static juce::StringArray splitWithLeadingBlanks (const juce::String& text);

    /** The text cut at its break opportunities, each piece keeping the blanks after it. */
    static juce::StringArray splitWithTrailingBlanks (const juce::String& text);

    /** Characters that take part in the CJK rules: ideographs, kana, hangul, their
        punctuation and full-width forms. */
    static bool isCjk (juce::juce_wchar c);

    /** Lays the text out as lines no wider than maxLineWidth (but for a word wider than
        that), the first baseline at y, each next one the face's line spacing plus leading
        lower; a line feed always breaks. Lines are placed by the horizontal flags of the justification. */
    static void addWrappedText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text,
                                float x, float y, float maxLineWidth,
                                juce::Justification justification = juce::Justification::left, float leading = 0.0f);

    /** Draws the text wrapped as above in the graphics context's font and colour. */
    static void drawWrappedText (juce::Graphics& g, const juce::String& text, int x, int baselineY, int maxLineWidth,
                                 juce::Justification justification = juce::Justification::left, float leading = 0.0f);

private:
    LineBreaks() = delete;
};
} // namespace Linkora
