#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The fonts the themes and the skinned buttons ask for: the shared static fonts by name,
    fonts by id, and fitting a font to a text, all served by the font registry (VornFonts).
    Before the registry is built (or after it is released) a plain sans face of the asked
    height and weight stands in, so that nothing ever draws empty. Message thread.
*/
namespace Linkora::ThemeFonts
{
/** The shared static fonts, in the registry's order. */
enum class Shared
{
    codentBold22, codentBold14, gothamBook14a, gothamMedium14, codentBold14b, gothamBook18a, gothamBold18,
    gothamBook12, gothamBook10, gothamBold10, gothamMedium9, gothamMedium12a, gothamMedium11, gothamBook11,
    codent11, gothamMedium12b, gothamBook22, gothamBook18b, gothamBold16, gothamBook14b, tradeGothic14a,
    tradeGothic14b, tradeGothic10, tradeGothicBold10, tradeGothic14c, tradeGothic18, tradeGothicBold16
};

/** The shared font; it lives until shutdown. */
const juce::Font* shared (Shared which);

/** A font of base id 0..13 at that height. */
juce::Font getFont (int id, bool builtInOnly, float height);

/** The font made smaller in 0.5 steps until the text fits the width and the height (mode 0
    the font height, 1 its ascent, 2 the ink height); the font itself when it never fits. */
juce::Font fitFontLimited (const juce::Font& font, const juce::String& text, int maxWidth, float maxHeight, int mode);

/** A font for a caption in a box of maxWidth x maxHeight that may wrap between words onto
    up to maxLines lines: the caption stays on one line while that keeps it near its size,
    and otherwise takes more lines at a larger size than one line would allow. Draw it with
    no horizontal squeezing (drawFittedText's minimum scale 1). */
juce::Font fitFontInLines (const juce::Font& font, const juce::String& text, int maxWidth, float maxHeight, int maxLines);

/** The height of a one-line label of `text` in `font`, its text centred: the font's height
    plus `margin`, and twice more what the text's own ink reaches past the font's box (marks
    over capitals, as in "GRÖSSE", or CJK punctuation below the line), so none of it is cut. */
int oneLineLabelHeight (const juce::Font& font, const juce::String& text, int margin);

/** How far (whole pixels) the ink of `text` in `font` reaches past the font's box above or
    below, whichever is more: the room oneLineLabelHeight adds on each side. */
int inkOverhang (const juce::Font& font, const juce::String& text);

/** fitFontLimited without limits. */
juce::Font fitFont (const juce::Font& font, const juce::String& text);

/** Deletes the shared fonts (shutdown). */
void release();
} // namespace Linkora::ThemeFonts
