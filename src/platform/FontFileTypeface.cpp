/*
 * Draws text from one face of a font file through FreeType, turning a glyph into a path when the
 * toolkit first asks for its character. The constructor settles how many font units make one font
 * height, and the face's own outlines, advances and kerning are divided by that number. Typefaces
 * made by withEmBoxHeight share the opened face but can divide by another height. Characters the
 * face does not map are borrowed from fallback typefaces shared by the whole program; set these
 * before text is drawn, because glyphs already loaded are kept.
 */
#include "FontFileTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace Linkora::Platform
{
/** A FreeType library of its own per face: faces are opened and dropped independently, and
    nothing is shared between them that would need a lock (the typefaces of one face, measured
    by its line spacing and by its em box, share it on the message thread). */
struct FontFileTypeface::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Face()
    {
        // FT_Done_FreeType also destroys the faces still open in its library, so the face has to
        // go first.
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }
};

namespace
{
// Walks each contour's points in order: on-curve points give lines, off-curve ones the controls of
// curves. False means a malformed cubic; the path is then incomplete and must be dropped.
bool outlineToPath (juce::Path& shape, const FT_Outline& outline, float scaleX)
{
    // Font units count y upwards, a juce::Path downwards.
    const float scaleY = -scaleX;
    const auto* contours = outline.contours;
    const auto* tags = outline.tags;
    const auto* points = outline.points;

    for (int c = 0; c < outline.n_contours; ++c)
    {
        // The contours array holds the index of each contour's last point: with 3 and 7, the
        // second contour runs from 4 to 7.
        const int startPoint = c == 0 ? 0 : contours[c - 1] + 1;
        const int endPoint = contours[c];

        for (int p = startPoint; p <= endPoint; ++p)
        {
            const float x = scaleX * (float) points[p].x;
            const float y = scaleY * (float) points[p].y;

            if (p == startPoint)
            {
                // A contour may begin on a quadratic control point, which the curve does not pass
                // through. It then starts at the contour's last point or, if that is off the curve
                // too, halfway between the two.
                if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CONIC)
                {
                    float x2 = scaleX * (float) points[endPoint].x;
                    float y2 = scaleY * (float) points[endPoint].y;
                    if (FT_CURVE_TAG (tags[endPoint]) != FT_CURVE_TAG_ON)
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }
                    shape.startNewSubPath (x2, y2);
                }
                else
                {
                    shape.startNewSubPath (x, y);
                }
            }

            if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_ON)
            {
                if (p != startPoint)
                    shape.lineTo (x, y);
            }
            else if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CONIC)
            {
                const int nextIndex = p == endPoint ? startPoint : p + 1;
                float x2 = scaleX * (float) points[nextIndex].x;
                float y2 = scaleY * (float) points[nextIndex].y;
                // Two quadratic controls in a row imply a curve point midway: controls at x 100
                // and 200 end this curve at 150, and 200 then controls the next one. Otherwise the
                // next point is this curve's end and is stepped over.
                if (FT_CURVE_TAG (tags[nextIndex]) == FT_CURVE_TAG_CONIC)
                {
                    x2 = (x + x2) * 0.5f;
                    y2 = (y + y2) * 0.5f;
                }
                else
                {
                    ++p;
                }
                shape.quadraticTo (x, y, x2, y2);
            }
            else if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CUBIC)
            {
                const int next1 = p + 1;
                // A cubic takes two controls and an end point; when the controls are the contour's
                // last two points, the end is its first point.
                const int next2 = p == endPoint - 1 ? startPoint : p + 2;
                if (p >= endPoint || FT_CURVE_TAG (tags[next1]) != FT_CURVE_TAG_CUBIC
                    || FT_CURVE_TAG (tags[next2]) != FT_CURVE_TAG_ON)
                    return false;
                shape.cubicTo (x, y, scaleX * (float) points[next1].x, scaleY * (float) points[next1].y,
                               scaleX * (float) points[next2].x, scaleY * (float) points[next2].y);
                p += 2;
            }
        }
        shape.closeSubPath();
    }
    return true;
}
} // namespace

juce::Typeface::Ptr FontFileTypeface::open (const FontFile& file)
{
    auto face = std::make_shared<Face>();
    // FreeType takes a negative index as a question about the file, not as a face to open.
    if (file.faceIndex < 0 || FT_Init_FreeType (&face->library) != 0)
        return nullptr;
    if (FT_New_Face (face->library, file.file.getFullPathName().toRawUTF8(), file.faceIndex, &face->face) != 0)
    {
        // Keeps the destructor from releasing a face that was never opened.
        face->face = nullptr;
        return nullptr;
    }
    // Equal ascender and descender would make the font height zero, and the measures are divided
    // by it.
    if ((face->face->face_flags & FT_FACE_FLAG_SCALABLE) == 0 || face->face->ascender == face->face->descender)
        return nullptr;
    // Without a Unicode map the face is read through its first map, whose codes may differ from
    // Unicode.
    if (FT_Select_Charmap (face->face, FT_ENCODING_UNICODE) != 0 && face->face->num_charmaps > 0)
        FT_Set_Charmap (face->face, face->face->charmaps[0]);
    return new FontFileTypeface (std::move (face), false);
}

namespace
{
/** The typographic ascender and descender of the face; nothing when it gives none. */
const TT_OS2* emBox (FT_Face face)
{
    // The table belongs to the FreeType face, so the pointer is good only while that stays open.
    // FreeType marks an absent OS/2 table with version 0xffff.
    const auto* os2 = static_cast<const TT_OS2*> (FT_Get_Sfnt_Table (face, FT_SFNT_OS2));
    return os2 != nullptr && os2->version != 0xffff && os2->sTypoAscender > os2->sTypoDescender ? os2 : nullptr;
}
} // namespace

FontFileTypeface::FontFileTypeface (std::shared_ptr<Face> face, bool emBoxHeight) : m_face (std::move (face))
{
    const FT_Face f = m_face->face;
    const auto* box = emBoxHeight ? emBox (f) : nullptr;
    const float ascender = box != nullptr ? (float) box->sTypoAscender : (float) f->ascender;
    const float descender = box != nullptr ? (float) box->sTypoDescender : (float) f->descender;
    // The descender is normally negative: 1160 and -320 give 1480 units. An em box of 880 and -120
    // gives 1000 instead, so the ascent becomes 0.88 and getLineSpacing answers 1.48.
    m_heightUnits = ascender - descender;
    setCharacteristics (juce::String::fromUTF8 (f->family_name), juce::String::fromUTF8 (f->style_name),
                        ascender / m_heightUnits, L' ');
}

float FontFileTypeface::getLineSpacing() const
{
    return (float) (m_face->face->ascender - m_face->face->descender) / m_heightUnits;
}

juce::Typeface::Ptr FontFileTypeface::withEmBoxHeight()
{
    if (emBox (m_face->face) == nullptr)
        return this;
    return new FontFileTypeface (m_face, true);
}

FontFileTypeface::~FontFileTypeface() = default;

namespace
{
juce::Typeface::Ptr& fallbackTypeface (bool bold)
{
    // Typefaces held here stay alive until setFallback replaces them; passing null lets go of
    // them.
    static juce::Typeface::Ptr regular, boldFallback;
    return bold ? boldFallback : regular;
}
} // namespace

void FontFileTypeface::setFallback (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
{
    fallbackTypeface (false) = std::move (regular);
    fallbackTypeface (true) = std::move (bold);
}

bool FontFileTypeface::isBold() const
{
    const auto styleName = juce::String::fromUTF8 (m_face->face->style_name);
    for (const char* heavy : { "bold", "demi", "semi", "heavy", "black" })
        if (styleName.containsIgnoreCase (heavy))
            return true;
    return false;
}

bool FontFileTypeface::hasOwnGlyph (juce::juce_wchar character) const
{
    // Index 0 is the font's missing-character glyph, so it means the character is not mapped.
    return FT_Get_Char_Index (m_face->face, (FT_ULong) character) != 0;
}

bool FontFileTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    const FT_Face face = m_face->face;
    const auto glyphIndex = FT_Get_Char_Index (face, (FT_ULong) character);
    // A character this face lacks comes from the fallback face of its weight (outline and
    // advance, both in that face's units of its own height), instead of this face's empty box.
    if (glyphIndex == 0)
    {
        auto fallback = fallbackTypeface (isBold());
        if (fallback == nullptr)
            fallback = fallbackTypeface (false);
        // A fallback typeface that asked itself would come back here without end.
        if (fallback != nullptr && fallback.get() != this)
        {
            juce::Path shape;
            const auto text = juce::String::charToString (character);
            // A custom typeface's glyph numbers are its character codes, hence the cast. When
            // nothing drawable comes back, the code below loads this face's own glyph 0.
            if (fallback->getOutlineForGlyph ((int) character, shape) && ! shape.isEmpty())
            {
                addGlyph (character, shape, fallback->getStringWidth (text));
                return true;
            }
        }
    }
    // FT_LOAD_NO_SCALE keeps the outline and metrics in font units: with 1480 units to the height,
    // an advance of 740 becomes 0.5.
    if (FT_Load_Glyph (face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    const float height = m_heightUnits;
    juce::Path shape;
    if (! outlineToPath (shape, face->glyph->outline, 1.0f / height))
        return false;
    // The glyph must be added before its kerning, because addKerningPair attaches each pair to a
    // glyph already present.
    addGlyph (character, shape, (float) face->glyph->metrics.horiAdvance / height);

    // The old-style kerning table, pair by pair, as the toolkit's typefaces read it.
    if ((face->face_flags & FT_FACE_FLAG_KERNING) != 0)
    {
        FT_UInt rightGlyph = 0;
        auto rightCode = FT_Get_First_Char (face, &rightGlyph);
        // Glyph index 0 ends the walk. It passes over every character in the selected map for each
        // glyph loaded, so a large face with a kerning table pays for it on first use.
        while (rightGlyph != 0)
        {
            FT_Vector kerning;
            if (FT_Get_Kerning (face, glyphIndex, rightGlyph, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, (juce::juce_wchar) rightCode, (float) kerning.x / height);
            rightCode = FT_Get_Next_Char (face, rightCode, &rightGlyph);
        }
    }
    return true;
}
} // namespace Linkora::Platform
