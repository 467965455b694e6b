#include "ThemeFonts.h"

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

bool isBold (int id) { return id == 1 || id == 4 || id == 6 || id == 7 || id == 9 || id == 11 || id == 12; }
} // namespace

const juce::Font* shared (Shared which)
{
    auto& slot = sharedFonts()[which];
    if (slot == nullptr)
    {
        const auto& row = sharedRows[(size_t) which];
        slot = std::make_unique<juce::Font> (getFont (row.id, true, row.height));
    }
    return slot.get();
}

juce::Font getFont (int id, bool, float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, isBold (id) ? juce::Font::bold : juce::Font::plain);
}

juce::Font fitFontLimited (const juce::Font& font, const juce::String& text, int maxWidth, float maxHeight, int mode)
{
    juce::Font f (font);
    for (float h = font.getHeight(); h > 0.0f; h -= 0.5f)
    {
        f.setHeight (h);
        const float height = mode == 1 ? f.getAscent() : f.getHeight();
        if (f.getStringWidth (text) <= maxWidth && height <= maxHeight)
            return f;
    }
    return font;
}

juce::Font fitFont (const juce::Font& font, const juce::String& text)
{
    return fitFontLimited (font, text, 2147483647, 2147483648.0f, 0);
}

void release() { sharedFonts().clear(); }
} // namespace Linkora::ThemeFonts
