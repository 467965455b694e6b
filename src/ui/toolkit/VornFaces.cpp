#include "VornFaces.h"

#include "core/Log.h"
#include "platform/FontFileTypeface.h"
#include "platform/FontFiles.h"

#include <map>
#include <utility>

namespace Linkora
{
static constexpr const char* kLogSource = "VornFaces";

namespace
{
/** A face read from its file, or the fallback that replaced it. */
struct LoadedFace
{
    juce::Font font;
    bool installed;
};

std::map<std::pair<juce::String, bool>, LoadedFace>& loadedFaces()
{
    static std::map<std::pair<juce::String, bool>, LoadedFace> faces;
    return faces;
}

juce::Font defaultSans (bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 11.0f, bold ? juce::Font::bold : juce::Font::plain);
}

/** The typefaces opened so far, by file and face index: several face names stand for the
    same installed face, and each is opened once. */
std::map<std::pair<juce::String, int>, juce::Typeface::Ptr>& openedFiles()
{
    static std::map<std::pair<juce::String, int>, juce::Typeface::Ptr> files;
    return files;
}

juce::Typeface::Ptr openFile (const Platform::FontFile& file)
{
    const auto key = std::make_pair (file.file.getFullPathName(), file.faceIndex);
    auto& files = openedFiles();
    if (const auto it = files.find (key); it != files.end())
        return it->second;
    auto typeface = Platform::FontFileTypeface::open (file);
    if (typeface != nullptr)
        LK_LOG (LogDebug, "loaded font %s\n", file.file.getFullPathName().toRawUTF8());
    return files.emplace (key, typeface).first->second;
}

/** The same, measured by its em box: made once from the opened file, not read again. */
std::map<std::pair<juce::String, int>, juce::Typeface::Ptr>& emBoxTypefaces()
{
    static std::map<std::pair<juce::String, int>, juce::Typeface::Ptr> typefaces;
    return typefaces;
}

juce::Typeface::Ptr openFile (const Platform::FontFile& file, bool emBoxHeight)
{
    auto typeface = openFile (file);
    if (! emBoxHeight || typeface == nullptr)
        return typeface;
    auto& typefaces = emBoxTypefaces();
    const auto key = std::make_pair (file.file.getFullPathName(), file.faceIndex);
    if (const auto it = typefaces.find (key); it != typefaces.end())
        return it->second;
    auto* own = dynamic_cast<Platform::FontFileTypeface*> (typeface.get());
    return typefaces.emplace (key, own != nullptr ? own->withEmBoxHeight() : typeface).first->second;
}

LoadedFace readFace (const FaceMapping& face)
{
    if (const auto file = Platform::findFontFile (face.family, face.style))
    {
        const auto typeface = openFile (*file, face.emBoxHeight);
        // A file FreeType cannot read gives no typeface, or one without a name.
        if (typeface != nullptr && typeface->getName().isNotEmpty())
            return { juce::Font (typeface).withHeight (11.0f), true };
        LK_LOG (LogWarning, "font file '%s' for '%s' cannot be read; using the default sans\n",
                file->file.getFullPathName().toRawUTF8(), face.name);
        return { defaultSans (face.bold), false };
    }
    LK_LOG (LogWarning, "font '%s %s' for '%s' is not installed (package %s); using the default sans\n",
            face.family, face.style, face.name, face.package);
    return { defaultSans (face.bold), false };
}

const LoadedFace& loadFace (const FaceMapping& face)
{
    auto& faces = loadedFaces();
    const auto key = std::make_pair (juce::String (face.name), face.bold);
    auto it = faces.find (key);
    if (it == faces.end())
        it = faces.emplace (key, readFace (face)).first;
    return it->second;
}
} // namespace

const std::vector<FaceMapping>& VornFaces::getTable()
{
    // Each face keeps its role: a compact sans for the technical face, a geometric sans for
    // the book and medium text, a neo-grotesque and its narrow cut for the plain sans and
    // its condensed bold, a humanist sans and its condensed cut for the sporty face, a
    // condensed cut with Cyrillic, plain and bold, for Polish and Russian where a face lacks
    // those letters, and the CJK family in the region
    // cut of each language (Japanese, Simplified and Traditional Chinese, Korean). The CJK
    // stand-ins are measured by their em box: at a font height their ideographs come out as
    // large as the faces they stand in for drew them, and wrapped lines keep the stand-in's
    // own wider spacing (FontFileTypeface::getLineSpacing).
    static const std::vector<FaceMapping> table {
        { "Codent",                              false, "DejaVu Sans Condensed", "Book",    "fonts-dejavu-extra" },
        { "Codent Bold",                         false, "DejaVu Sans Condensed", "Bold",    "fonts-dejavu-extra" },
        { "Gotham Book",                         false, "URW Gothic",            "Book",    "fonts-urw-base35" },
        { "Gotham Medium",                       false, "URW Gothic",            "Demi",    "fonts-urw-base35" },
        { "Gotham Bold",                         false, "URW Gothic",            "Demi",    "fonts-urw-base35" },
        { "Helvetica LT Std Roman",              false, "Nimbus Sans",           "Regular", "fonts-urw-base35" },
        { "Helvetica LT Std Bold",               false, "Nimbus Sans",           "Bold",    "fonts-urw-base35" },
        { "Helvetica LT Std Condensed Bold",     false, "Nimbus Sans Narrow",    "Bold",    "fonts-urw-base35" },
        { "Trade Gothic",                        false, "Roboto",                "Regular", "fonts-roboto-unhinted" },
        { "Trade Gothic Bold",                   false, "Roboto",                "Bold",    "fonts-roboto-unhinted" },
        { "Trade Gothic Condensed",              false, "Roboto Condensed",      "Regular", "fonts-roboto-unhinted" },
        { "Trade Gothic Condensed Bold",         false, "Roboto Condensed",      "Bold",    "fonts-roboto-unhinted" },
        { "Akzidenz Grotesk Pro Bold Condensed", false, "Nimbus Sans Narrow",    "Bold",    "fonts-urw-base35" },
        { "Trade Gothic Cyrillic Condensed",     false, "Roboto Condensed",     "Regular", "fonts-roboto-unhinted" },
        { "Trade Gothic Cyrillic Condensed Bold", false, "Roboto Condensed",     "Bold",    "fonts-roboto-unhinted" },
        { "PNGoIWA-HW-Md",                       false, "Noto Sans CJK JP",      "Regular", "fonts-noto-cjk", true },
        { "PNGoIWA-HW-Md",                       true,  "Noto Sans CJK JP",      "Bold",    "fonts-noto-cjk", true },
        { "Meiryo",                              false, "Noto Sans CJK JP",      "Regular", "fonts-noto-cjk", true },
        { "Meiryo",                              true,  "Noto Sans CJK JP",      "Bold",    "fonts-noto-cjk", true },
        { "SimHei",                              false, "Noto Sans CJK SC",      "Regular", "fonts-noto-cjk", true },
        { "SimHei",                              true,  "Noto Sans CJK SC",      "Bold",    "fonts-noto-cjk", true },
        { "PMingLiU",                            false, "Noto Sans CJK TC",      "Regular", "fonts-noto-cjk", true },
        { "PMingLiU",                            true,  "Noto Sans CJK TC",      "Bold",    "fonts-noto-cjk", true },
        { "Dotum",                               false, "Noto Sans CJK KR",      "Regular", "fonts-noto-cjk", true },
        { "Dotum",                               true,  "Noto Sans CJK KR",      "Bold",    "fonts-noto-cjk", true },
    };
    return table;
}

const FaceMapping* VornFaces::find (const juce::String& name, bool bold)
{
    for (const auto& row : getTable())
        if (name == row.name && row.bold == bold)
            return &row;
    return nullptr;
}

juce::Font VornFaces::load (const FaceMapping& face)
{
    return loadFace (face).font;
}

juce::Font VornFaces::load (const juce::String& name, bool bold)
{
    if (const auto* face = find (name, bold))
        return load (*face);
    LK_LOG (LogWarning, "no typeface is mapped for '%s'; using the default sans\n", name.toRawUTF8());
    return defaultSans (bold);
}

bool VornFaces::isInstalled (const FaceMapping& face)
{
    return loadFace (face).installed;
}

juce::String VornFaces::familyFor (const juce::String& name)
{
    const auto* face = find (name);
    return face != nullptr ? juce::String (face->family) : name;
}

void VornFaces::releaseAll()
{
    loadedFaces().clear();
    emBoxTypefaces().clear();
    openedFiles().clear();
    Platform::releaseFontConfiguration();
}
} // namespace Linkora
