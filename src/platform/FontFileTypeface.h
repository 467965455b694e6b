#pragma once

#include "FontFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace Linkora::Platform
{
/**
    A typeface drawn from one face of an installed font file, opened where it lies: FreeType
    maps the file and reads only the tables and outlines that are used, so a collection of
    tens of megabytes costs what is drawn from it, not its size. Outlines, advances and kerning
    are made on first use exactly as the toolkit's own FreeType typefaces make them, so text
    looks and measures the same.

    Unlike the toolkit's typefaces by name, opening one never scans the installed font folders.
    Message thread (like every typeface the program draws with).
*/
class FontFileTypeface : public juce::CustomTypeface
{
public:
    /** The face, or nullptr when FreeType cannot open it or it has no outlines. Its font
        height is the face's line spacing (ascender to descender), as the toolkit's own
        typefaces measure it. */
    static juce::Typeface::Ptr open (const FontFile& face);

    /** The same face with its font height taken as its typographic em box (the OS/2 typo
        ascender to descender) instead of its line spacing; the face itself when it gives no
        such box. CJK faces space their lines far wider than the box of their ideographs:
        measured by the box, their characters come out as large as the faces they stand in
        for drew them at the same font height. Shares the opened file. */
    juce::Typeface::Ptr withEmBoxHeight();

    /** The distance between the baselines of wrapped lines the face asks for, in font
        heights: 1 for a face measured by its line spacing, more for one measured by its em
        box. */
    float getLineSpacing() const;

    ~FontFileTypeface() override;

    bool loadGlyphIfPossible (juce::juce_wchar character) override;

    /** The typefaces that lend their glyphs for the characters a face lacks (the language's
        own face, so that Japanese in a Latin face is not drawn as boxes): `bold` to the bold
        faces, `regular` to the others; null for none (a bold face borrows from `regular` when
        there is no `bold`). The system's text rendering does the same by itself, but these
        faces are opened alone. */
    static void setFallback (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold = nullptr);

    /** Whether the face is a bold cut (its style names it bold, demibold or heavier). */
    bool isBold() const;

    /** Whether the face itself maps the character (a borrowed glyph does not count). */
    bool hasOwnGlyph (juce::juce_wchar character) const;

private:
    struct Face;
    FontFileTypeface (std::shared_ptr<Face> face, bool emBoxHeight);

    std::shared_ptr<Face> m_face;
    float m_heightUnits;  ///< font units in one font height

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontFileTypeface)
};
} // namespace Linkora::Platform
