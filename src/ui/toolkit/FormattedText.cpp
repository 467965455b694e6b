/*
 * Cuts the text at its marks into runs and places them one after another. layOutRuns walks the
 * text and hands each piece to addRun, which moves a shared pen (x, and y as the baseline) and
 * adds at most two runs. setWidthAndFitHeight takes the height from that walk and paint takes the
 * runs. No layout is stored, so each paint lays out again from the current width and fonts.
 */
#include "FormattedText.h"

#include "LineBreaks.h"
#include "ThemeFonts.h"

#include <cstring>

namespace Linkora
{
namespace
{
constexpr const char* markStart = "<red>";
constexpr const char* markEnd = "</red>";

// addRun measures and paint draws through this one function, so that both break a run at the same
// places; y is the first line's baseline.
juce::GlyphArrangement wrapped (const juce::Font& font, const juce::String& text, float y, float width)
{
    juce::GlyphArrangement glyphs;
    LineBreaks::addWrappedText (glyphs, font, text, 0.0f, y, width, juce::Justification::topLeft);
    return glyphs;
}
} // namespace

FormattedText::FormattedText (const juce::String& text, int width)
    : m_text (text), m_normalFont (*ThemeFonts::shared (ThemeFonts::Shared::gothamBook18a)),
      m_markedFont (*ThemeFonts::shared (ThemeFonts::Shared::gothamBold18))
{
    setWidthAndFitHeight (width);
}

FormattedText::~FormattedText() = default;

void FormattedText::setWidthAndFitHeight (int width)
{
    // layOutRuns reads getWidth(), so the new width must be in place before the height is worked
    // out.
    setSize (width, getHeight());
    float height = 0.0f;
    layOutRuns (&height);
    setSize (width, (int) height);
}

void FormattedText::setNormalStyle (const juce::Font& font, juce::Colour colour)
{
    m_normalFont = font;
    m_normalColour = colour;
    repaint();
}

void FormattedText::setMarkedStyle (const juce::Font& font, juce::Colour colour)
{
    m_markedFont = font;
    m_markedColour = colour;
    repaint();
}

void FormattedText::addRun (std::vector<Run>& runs, const juce::String& text, bool marked, float& x, float& y) const
{
    const auto& font = marked ? m_markedFont : m_normalFont;
    juce::String rest = text;
    if (x > 0.0f)
    {
        // Finish the current line with the words that fit, then go on below.
        const int available = (int) ((float) getWidth() - x);
        const auto words = LineBreaks::splitWithLeadingBlanks (text);
        juce::String fitting;
        int used = 0;
        for (; used < words.size(); ++used)
        {
            const auto candidate = fitting + words[used];
            if (font.getStringWidthFloat (candidate) > (float) available)
                break;
            fitting = candidate;
        }
        if (fitting.isNotEmpty())
        {
            runs.push_back ({ x, y, fitting, marked });
            x += font.getStringWidthFloat (fitting);
        }
        // When no word fitted, the whole text goes to the next line. Cutting by length needs the
        // words, joined, to be exactly the start of the text.
        rest = text.substring (fitting.length());
        if (rest.isEmpty())
            return;
        x = 0.0f;
        y += m_markedFont.getHeight();
        // The blank before the next word would otherwise indent the new line.
        rest = rest.trimStart();
    }
    if (rest.isEmpty())
        return;
    runs.push_back ({ x, y, rest, marked });
    // Laid out here just to find the end of the last line, where the next run goes on.
    auto glyphs = wrapped (font, rest, y, (float) getWidth());
    if (glyphs.getNumGlyphs() > 0)
    {
        const auto& last = glyphs.getGlyph (glyphs.getNumGlyphs() - 1);
        x = last.getRight();
        y = last.getBaselineY();
    }
}

std::vector<FormattedText::Run> FormattedText::layOutRuns (float* height) const
{
    std::vector<Run> runs;
    // The first baseline lies one ascent of the marked font down, for normal text too: with a
    // height of 18 and a descent of 4, y is 14, and a single line gives 14 + 4 = 18 as the height.
    float x = 0.0f, y = m_markedFont.getHeight() - m_markedFont.getDescent();
    juce::String remaining = m_text;
    while (remaining.isNotEmpty())
    {
        const int start = remaining.indexOfIgnoreCase (markStart);
        if (start < 0)
        {
            addRun (runs, remaining, false, x, y);
            break;
        }
        addRun (runs, remaining.substring (0, start), false, x, y);
        remaining = remaining.substring (start + (int) strlen (markStart));
        // Without an end mark, all that is left is marked and the loop ends. Empty pieces, as
        // between two adjoining marks, add no run.
        const int end = remaining.indexOfIgnoreCase (markEnd);
        addRun (runs, end < 0 ? remaining : remaining.substring (0, end), true, x, y);
        remaining = end < 0 ? juce::String() : remaining.substring (end + (int) strlen (markEnd));
    }
    if (height != nullptr)
        *height = y + m_markedFont.getDescent();
    return runs;
}

void FormattedText::paint (juce::Graphics& g)
{
    for (const auto& run : layOutRuns())
    {
        const auto& font = run.marked ? m_markedFont : m_normalFont;
        g.setColour (run.marked ? m_markedColour : m_normalColour);
        // A run with x above 0 goes on along a begun line and was cut to fit it; one at 0 starts a
        // line and may wrap.
        if (run.x > 0.0f)
        {
            g.setFont (font);
            g.drawSingleLineText (run.text, (int) run.x, (int) run.y);
        }
        else
            wrapped (font, run.text, run.y, (float) getWidth()).draw (g);
    }
}
} // namespace Linkora
