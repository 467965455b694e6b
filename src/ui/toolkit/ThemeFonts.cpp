#include "ThemeFonts.h"
#include "VornFonts.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace Linkora::ThemeFonts
{
namespace
{
struct SharedRow
{
    int id;
    float height;
};

// Base id and height of each shared font, in the order of Shared.
constexpr SharedRow sharedRows[] = { { 1, 22 }, { 1, 14 }, { 2, 14 }, { 3, 14 }, { 1, 14 }, { 2, 18 }, { 4, 18 },
                                     { 2, 12 }, { 2, 10 }, { 4, 10 }, { 3, 9 },  { 3, 12 }, { 3, 11 }, { 2, 11 },
                                     { 0, 11 }, { 3, 12 }, { 2, 22 }, { 2, 18 }, { 4, 16 }, { 2, 14 }, { 8, 14 },
                                     { 8, 14 }, { 8, 10 }, { 9, 10 }, { 8, 14 }, { 8, 18 }, { 9, 16 } };

std::map<Shared, std::unique_ptr<juce::Font>>& sharedFonts()
{
    static std::map<Shared, std::unique_ptr<juce::Font>> fonts;
    return fonts;
}

// The font registry's static font of each shared font, in the order of Shared.
juce::Font* const* const registryFonts[] = {
    &VornFonts::m_codentBold22,    &VornFonts::m_codentBold14,   &VornFonts::m_gothamBook14a,     &VornFonts::m_gothamMedium14,
    &VornFonts::m_codentBold14b,   &VornFonts::m_gothamBook18a,  &VornFonts::m_gothamBold18,      &VornFonts::m_gothamBook12,
    &VornFonts::m_gothamBook10,    &VornFonts::m_gothamBold10,   &VornFonts::m_gothamMedium9,     &VornFonts::m_gothamMedium12a,
    &VornFonts::m_gothamMedium11,  &VornFonts::m_gothamBook11,   &VornFonts::m_codent11,          &VornFonts::m_gothamMedium12b,
    &VornFonts::m_gothamBook22,    &VornFonts::m_gothamBook18b,  &VornFonts::m_gothamBold16,      &VornFonts::m_gothamBook14b,
    &VornFonts::m_tradeGothic14a,  &VornFonts::m_tradeGothic14b, &VornFonts::m_tradeGothic10,     &VornFonts::m_tradeGothicBold10,
    &VornFonts::m_tradeGothic14c,  &VornFonts::m_tradeGothic18,  &VornFonts::m_tradeGothicBold16
};
// Both tables are indexed by the value of Shared, so a new entry goes in at the same place in the
// enum and in both. This compares the tables' lengths only, not their order.
static_assert (std::size (registryFonts) == std::size (sharedRows));
} // namespace

const juce::Font* shared (Shared which)
{
    // The table holds the addresses of the registry's pointers, so this reads the pointer as it is
    // now and sees a font created after start-up.
    if (auto* font = *registryFonts[(size_t) which])
        return font;
    // Each font is held by unique_ptr, so a returned address stays good while others are added.
    // gothamBook12, at index 7, takes row { 2, 12 }: id 2 at height 12.
    auto& slot = sharedFonts()[which];
    if (slot == nullptr)
    {
        const auto& row = sharedRows[(size_t) which];
        slot = std::make_unique<juce::Font> (getFont (row.id, true, row.height));
    }
    return slot.get();
}

juce::Font getFont (int id, bool builtInOnly, float height)
{
    if (VornFonts::isInitialised())
        return VornFonts::getFont (id, builtInOnly, height);
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, VornFonts::isBoldId (id) ? juce::Font::bold : juce::Font::plain);
}

juce::Font fitFontLimited (const juce::Font& font, const juce::String& text, int maxWidth, float maxHeight, int mode)
{
    if (VornFonts::isInitialised())
        return VornFonts::fitFontLimited (font, text, maxWidth, maxHeight, mode);
    juce::Font f (font);
    for (float h = font.getHeight(); h > 0.0f; h -= 0.5f)
    {
        f.setHeight (h);
        // Here mode 2 is measured like mode 0, by the font's height.
        const float height = mode == 1 ? f.getAscent() : f.getHeight();
        if (f.getStringWidth (text) <= maxWidth && height <= maxHeight)
            return f;
    }
    return font;
}

juce::Font fitFont (const juce::Font& font, const juce::String& text)
{
    if (VornFonts::isInitialised())
        return VornFonts::fitFont (font, text);
    // The limits are the largest int and 2 to the power of 31, so the first try fits and the font
    // keeps its height.
    return fitFontLimited (font, text, 2147483647, 2147483648.0f, 0);
}

namespace
{
/** How far a caption may shrink to stay on one line before it takes a second line instead. */
constexpr float leastOneLineScale = 0.85f;

/** The lines a text needs when wrapped between words at the width; a large number when one
    word alone is too wide. */
int linesNeeded (const juce::Font& font, const juce::String& text, int maxWidth)
{
    const float space = font.getStringWidthFloat (" ");
    int lines = 1;
    // Starting at minus one space cancels the space added before the first word. With spaces of 4
    // and a width of 80, words of 30 and 40 fill 74; a third of 20 would make 98, so it opens line
    // two.
    float line = -space;
    for (const auto& word : juce::StringArray::fromTokens (text, " ", {}))
    {
        const float width = font.getStringWidthFloat (word);
        if (width > (float) maxWidth)
            return std::numeric_limits<int>::max();
        if (line + space + width > (float) maxWidth)
        {
            ++lines;
            line = width;
        }
        else
        {
            line += space + width;
        }
    }
    return lines;
}
} // namespace

juce::Font fitFontInLines (const juce::Font& font, const juce::String& text, int maxWidth, float maxHeight, int maxLines)
{
    const auto oneLine = fitFontLimited (font, text, maxWidth, maxHeight, 0);
    // A font of 20 stays on one line if it fits there at 17 or more.
    if (maxLines < 2 || oneLine.getHeight() >= font.getHeight() * leastOneLineScale || ! text.trim().containsChar (' '))
        return oneLine;
    juce::Font f (font);
    // Only heights above the one-line result are tried, so wrapping never makes the text smaller.
    // From 20, with a one-line result of 14, the tries run down to 14.5.
    for (float h = font.getHeight(); h > oneLine.getHeight(); h -= 0.5f)
    {
        f.setHeight (h);
        const int lines = linesNeeded (f, text, maxWidth);
        if (lines <= maxLines && (float) lines * f.getHeight() <= maxHeight)
            return f;
    }
    return oneLine;
}

int inkOverhang (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, font.getAscent());
    juce::Path ink;
    arrangement.createPath (ink);
    if (ink.isEmpty())
        return 0;
    const auto inked = ink.getBounds();
    // The baseline was set at the ascent, so the font's box runs from 0 to its height and ink
    // above it has a negative y. Ink from -1.4 to 15 in a font of height 16 gives 1.4, rounded up
    // to 2.
    return (int) std::ceil (juce::jmax (0.0f, -inked.getY(), inked.getBottom() - font.getHeight()));
}

int oneLineLabelHeight (const juce::Font& font, const juce::String& text, int margin)
{
    return (int) font.getHeight() + margin + 2 * inkOverhang (font, text);
}

void release() { sharedFonts().clear(); }
} // namespace Linkora::ThemeFonts
