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
    /** The face, or nullptr when FreeType cannot open it or it has no outlines. */
    static juce::Typeface::Ptr open (const FontFile& face);

    ~FontFileTypeface() override;

    bool loadGlyphIfPossible (juce::juce_wchar character) override;

    /** A typeface that lends its glyphs for the characters a face lacks (the language's own
        face, so that Japanese in a Latin face is not drawn as boxes); null for none. The
        system's text rendering does the same by itself, but these faces are opened alone. */
    static void setFallback (juce::Typeface::Ptr fallback);

    /** Whether the face itself maps the character (a borrowed glyph does not count). */
    bool hasOwnGlyph (juce::juce_wchar character) const;

private:
    struct Face;
    explicit FontFileTypeface (std::unique_ptr<Face> face);

    std::unique_ptr<Face> m_face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontFileTypeface)
};
} // namespace Linkora::Platform
