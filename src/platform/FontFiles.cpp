#include "FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Linkora::Platform
{
namespace
{
struct PatternDeleter { void operator() (FcPattern* p) const { FcPatternDestroy (p); } };
struct ObjectSetDeleter { void operator() (FcObjectSet* s) const { FcObjectSetDestroy (s); } };
struct FontSetDeleter { void operator() (FcFontSet* s) const { FcFontSetDestroy (s); } };

uint32_t readBigEndian32 (const uint8_t* p)
{
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}
} // namespace

std::optional<FontFile> findFontFile (const juce::String& family, const juce::String& style)
{
    // FcInit may be called any number of times; it loads the configuration once.
    if (FcInit() == FcFalse)
        return std::nullopt;

    std::unique_ptr<FcPattern, PatternDeleter> pattern (FcPatternCreate());
    FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
    FcPatternAddString (pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*> (style.toRawUTF8()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects (FcObjectSetBuild (FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_STYLE, nullptr));

    // Listing matches names exactly, where matching would hand back the nearest other face.
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts (FcFontList (nullptr, pattern.get(), objects.get()));
    if (fonts == nullptr)
        return std::nullopt;

    // A file may list several style names ("Thin,Regular"); the one whose own style is the
    // asked one wins, then an outline format over a Type 1 copy.
    std::optional<FontFile> found;
    int bestScore = -1;
    for (int i = 0; i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString (fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        int index = 0;
        FcPatternGetInteger (fonts->fonts[i], FC_INDEX, 0, &index);
        FcChar8* format = nullptr;
        const bool typeOne = FcPatternGetString (fonts->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch
                             && juce::String (reinterpret_cast<const char*> (format)) == "Type 1";
        FcChar8* ownStyle = nullptr;
        const bool exactStyle = FcPatternGetString (fonts->fonts[i], FC_STYLE, 0, &ownStyle) == FcResultMatch
                                && style.equalsIgnoreCase (juce::String::fromUTF8 (reinterpret_cast<const char*> (ownStyle)));

        const int score = (exactStyle ? 2 : 0) + (typeOne ? 0 : 1);
        if (score > bestScore)
        {
            bestScore = score;
            found = FontFile { juce::File (juce::String::fromUTF8 (reinterpret_cast<const char*> (file))), index };
        }
    }
    return found;
}

void releaseFontConfiguration() { FcFini(); }

juce::MemoryBlock readFontFace (const FontFile& face)
{
    juce::MemoryBlock bytes;
    if (! face.file.loadFileAsData (bytes) || face.faceIndex < 0)
        return {};

    auto* data = static_cast<uint8_t*> (bytes.getData());
    const bool collection = bytes.getSize() >= 12 && std::memcmp (data, "ttcf", 4) == 0;
    if (! collection)
        return face.faceIndex == 0 ? bytes : juce::MemoryBlock();

    // A collection starts with "ttcf", a version, the face count and one offset per face;
    // the offsets inside each face are from the start of the file, so swapping two entries
    // of that directory is all it takes to make another face the first.
    const uint32_t count = readBigEndian32 (data + 8);
    if (uint32_t (face.faceIndex) >= count || bytes.getSize() < 12 + size_t (count) * 4)
        return {};
    if (face.faceIndex > 0)
        std::swap_ranges (data + 12, data + 16, data + 12 + size_t (face.faceIndex) * 4);
    return bytes;
}
} // namespace Linkora::Platform
