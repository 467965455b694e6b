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

private:
    struct Face;
    explicit FontFileTypeface (std::unique_ptr<Face> face);

    std::unique_ptr<Face> m_face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontFileTypeface)
};
} // namespace Linkora::Platform
