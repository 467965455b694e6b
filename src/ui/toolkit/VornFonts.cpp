#include "VornFonts.h"

#include "LineBreaks.h"
#include "VornFaces.h"
#include "core/Log.h"
#include "core/VornLocale.h"
#include "platform/FontFileTypeface.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

namespace Linkora
{
static constexpr const char* kLogSource = "VornFonts";

juce::Font* VornFonts::m_codentBold22 = nullptr;
juce::Font* VornFonts::m_codentBold14 = nullptr;
juce::Font* VornFonts::m_gothamBook14a = nullptr;
juce::Font* VornFonts::m_gothamMedium14 = nullptr;
juce::Font* VornFonts::m_codentBold14b = nullptr;
juce::Font* VornFonts::m_gothamBook18a = nullptr;
juce::Font* VornFonts::m_gothamBold18 = nullptr;
juce::Font* VornFonts::m_gothamBook12 = nullptr;
juce::Font* VornFonts::m_gothamBook10 = nullptr;
juce::Font* VornFonts::m_gothamBold10 = nullptr;
juce::Font* VornFonts::m_gothamMedium9 = nullptr;
juce::Font* VornFonts::m_gothamMedium12a = nullptr;
juce::Font* VornFonts::m_gothamMedium11 = nullptr;
juce::Font* VornFonts::m_gothamBook11 = nullptr;
juce::Font* VornFonts::m_codent11 = nullptr;
juce::Font* VornFonts::m_gothamMedium12b = nullptr;
juce::Font* VornFonts::m_gothamBook22 = nullptr;
juce::Font* VornFonts::m_gothamBook18b = nullptr;
juce::Font* VornFonts::m_gothamBold16 = nullptr;
juce::Font* VornFonts::m_gothamBook14b = nullptr;
juce::Font* VornFonts::m_tradeGothic14a = nullptr;
juce::Font* VornFonts::m_tradeGothic14b = nullptr;
juce::Font* VornFonts::m_tradeGothic10 = nullptr;
juce::Font* VornFonts::m_tradeGothicBold10 = nullptr;
juce::Font* VornFonts::m_tradeGothic14c = nullptr;
juce::Font* VornFonts::m_tradeGothic18 = nullptr;
juce::Font* VornFonts::m_tradeGothicBold16 = nullptr;

namespace
{
using FontMap = std::map<int, juce::Font>;

/** The face name of each base font, in id order. */
constexpr const char* baseFaces[] {
    "Codent", "Codent Bold", "Gotham Book", "Gotham Medium", "Gotham Bold",
    "Helvetica LT Std Roman", "Helvetica LT Std Bold", "Helvetica LT Std Condensed Bold",
    "Trade Gothic", "Trade Gothic Bold", "Trade Gothic Condensed", "Trade Gothic Condensed Bold",
    "Akzidenz Grotesk Pro Bold Condensed"
};

constexpr const char* cyrillicFace = "Trade Gothic Cyrillic Condensed Bold";
constexpr const char* cyrillicPlainFace = "Trade Gothic Cyrillic Condensed";
/** The letters of the languages the "Cyrillic" table serves (Russian, and Polish's own). */
const juce::String cyrillicLetters = juce::String::fromUTF8 (
    "\u0410\u0411\u0412\u0413\u0414\u0415\u0401\u0416\u0417\u0418\u0419\u041a\u041b\u041c\u041d\u041e\u041f"
    "\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428\u0429\u042a\u042b\u042c\u042d\u042e\u042f"
    "\u0430\u0431\u0432\u0433\u0434\u0435\u0451\u0436\u0437\u0438\u0439\u043a\u043b\u043c\u043d\u043e\u043f"
    "\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448\u0449\u044a\u044b\u044c\u044d\u044e\u044f"
    "\u0104\u0105\u0106\u0107\u0118\u0119\u0141\u0142\u0143\u0144\u00d3\u00f3\u015a\u015b\u0179\u017a\u017b\u017c");
constexpr const char* japaneseFace = "PNGoIWA-HW-Md";

/** One static font: its built-in id and height, and its height and style with a system face. */
struct StaticFont
{
    juce::Font*& font;
    int id;
    float height;
    float systemHeight;
    bool systemBold;
};

// With a system face, the 18 Trade Gothic is drawn at 14 plain and the bold 16 at 18 bold.
StaticFont languageFonts[] {
    { VornFonts::m_gothamBook14a,     VornFonts::gothamBook,      14, 14, false },
    { VornFonts::m_gothamMedium14,    VornFonts::gothamMedium,    14, 14, false },
    { VornFonts::m_codentBold14b,     VornFonts::codentBold,      14, 14, true },
    { VornFonts::m_gothamBook18a,     VornFonts::gothamBook,      18, 18, false },
    { VornFonts::m_gothamBold18,      VornFonts::gothamBold,      18, 18, true },
    { VornFonts::m_gothamBook12,      VornFonts::gothamBook,      12, 12, false },
    { VornFonts::m_gothamBook10,      VornFonts::gothamBook,      10, 10, false },
    { VornFonts::m_gothamBold10,      VornFonts::gothamBold,      10, 10, true },
    { VornFonts::m_gothamMedium9,     VornFonts::gothamMedium,     9,  9, false },
    { VornFonts::m_gothamMedium12a,   VornFonts::gothamMedium,    12, 12, false },
    { VornFonts::m_gothamMedium11,    VornFonts::gothamMedium,    11, 11, false },
    { VornFonts::m_gothamBook11,      VornFonts::gothamBook,      11, 11, false },
    { VornFonts::m_codent11,          VornFonts::codent,          11, 11, false },
    { VornFonts::m_gothamMedium12b,   VornFonts::gothamMedium,    12, 12, false },
    { VornFonts::m_gothamBook22,      VornFonts::gothamBook,      22, 22, false },
    { VornFonts::m_gothamBook18b,     VornFonts::gothamBook,      18, 18, false },
    { VornFonts::m_gothamBold16,      VornFonts::gothamBold,      16, 16, true },
    { VornFonts::m_gothamBook14b,     VornFonts::gothamBook,      14, 14, false },
    { VornFonts::m_tradeGothic14a,    VornFonts::tradeGothic,     14, 14, false },
    { VornFonts::m_tradeGothic14b,    VornFonts::tradeGothic,     14, 14, false },
    { VornFonts::m_tradeGothic10,     VornFonts::tradeGothic,     10, 10, false },
    { VornFonts::m_tradeGothicBold10, VornFonts::tradeGothicBold, 10, 10, true },
    { VornFonts::m_tradeGothic14c,    VornFonts::tradeGothic,     14, 14, false },
    { VornFonts::m_tradeGothic18,     VornFonts::tradeGothic,     18, 14, false },
    { VornFonts::m_tradeGothicBold16, VornFonts::tradeGothicBold, 16, 18, true },
};

FontMap baseFonts;
std::map<std::string, std::unique_ptr<FontMap>> fontTables;
const FontMap* currentMap = nullptr;

const char* languageFace() { return VornLocale::getFontFace(); }
float heightOffset() { return (float) VornLocale::getFontValue(); }

juce::Font& createStatic (juce::Font*& slot, const juce::Font& font)
{
    delete slot;
    slot = new juce::Font (font);
    return *slot;
}

juce::Font sized (const juce::Font& font, float height)
{
    return font.withHeight (height);
}

bool isBoldFace (const juce::Font& font)
{
    const auto style = font.getTypefaceStyle();
    return font.isBold() || style.containsIgnoreCase ("bold") || style.containsIgnoreCase ("demi");
}

bool isJapanese()
{
    const auto& table = VornLocale::getLanguageTable();
    const auto index = (size_t) VornLocale::getLanguageIndex();
    return index < table.size() && juce::String (table[index].code).equalsIgnoreCase ("ja");
}

/** The outline of a character in the font's typeface, normalised to a height of 1; false
    when the typeface has no outline for it. */
bool glyphOutline (const juce::Font& font, juce::juce_wchar c, juce::Path& outline)
{
    auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return false;
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    return glyphs.size() == 1 && typeface->getOutlineForGlyph (glyphs[0], outline) && ! outline.isEmpty();
}

/** False when the font draws some character of the text as its "missing" glyph (a font
    file answers a letter it lacks with that glyph, not with nothing). Blanks are skipped. */
bool hasEveryGlyph (const juce::Font& font, const juce::String& text)
{
    // The skin's own faces say so themselves: a glyph they borrow from the language's face is
    // not theirs.
    if (auto* own = dynamic_cast<const Platform::FontFileTypeface*> (font.getTypefacePtr().get()))
    {
        for (auto c : text)
            if (! juce::CharacterFunctions::isWhitespace (c) && ! own->hasOwnGlyph (c))
                return false;
        return true;
    }
    juce::Path missing;
    glyphOutline (font, 0x10fffd, missing);  // a code point no face maps
    for (auto c : text)
    {
        if (juce::CharacterFunctions::isWhitespace (c))
            continue;
        juce::Path outline;
        if (glyphOutline (font, c, outline) && outline == missing)
            return false;
    }
    return true;
}

/** Ink height of a character's outline as a fraction of the font height (0 without one). */
float inkHeight (const juce::Font& font, juce::juce_wchar c)
{
    juce::Path outline;
    return glyphOutline (font, c, outline) ? outline.getBounds().getHeight() : 0.0f;
}
} // namespace

//==============================================================================
void VornFonts::initialise()
{
    shutdown();

    for (int id = 0; id < (int) std::size (baseFaces); ++id)
        baseFonts[id] = VornFaces::load (baseFaces[id]);

    createStatic (m_codentBold22, sized (baseFonts[codentBold], 22));
    createStatic (m_codentBold14, sized (baseFonts[codentBold], 14));

    currentMap = buildFontTable (VornLocale::getScriptName());

    const char* face = languageFace();
    if (face == nullptr)
    {
        LK_LOG (LogInfo, "using built-in fonts\n");
        for (auto& row : languageFonts)
            createStatic (row.font, sized (baseFonts[row.id], row.height));
        return;
    }

    LK_LOG (LogInfo, "using font '%s'\n", face);
    // Texts of this language drawn in one of the skin's Latin faces borrow their glyphs from
    // the language's own face. Without it there is nothing to borrow: a stand-in face would
    // have to be looked up through the look-and-feel, which need not exist yet.
    const auto lender = [face] (bool bold) -> juce::Typeface::Ptr {
        const auto* mapping = VornFaces::find (face, bold);
        return mapping != nullptr && VornFaces::isInstalled (*mapping) ? VornFaces::load (*mapping).getTypefacePtr() : nullptr;
    };
    Platform::FontFileTypeface::setFallback (lender (false), lender (true));
    for (auto& row : languageFonts)
        createStatic (row.font, sized (VornFaces::load (face, row.systemBold), row.systemHeight));
}

void VornFonts::shutdown()
{
    Platform::FontFileTypeface::setFallback (nullptr);
    juce::Font** all[] { &m_codentBold22, &m_codentBold14 };
    for (auto** slot : all)
    {
        delete *slot;
        *slot = nullptr;
    }
    for (auto& row : languageFonts)
    {
        delete row.font;
        row.font = nullptr;
    }
    currentMap = nullptr;
    fontTables.clear();
    baseFonts.clear();
    VornFaces::releaseAll();
}

//==============================================================================
bool VornFonts::isInitialised() { return ! baseFonts.empty(); }

juce::Font VornFonts::getFont (int id, bool builtInOnly, float height)
{
    if (! builtInOnly && currentMap != nullptr)
    {
        const auto it = currentMap->find (id);
        jassert (it != currentMap->end());
        if (it != currentMap->end())
            return sized (it->second, height + heightOffset());
    }
    else if (! builtInOnly && languageFace() != nullptr)
    {
        return sized (VornFaces::load (languageFace(), isBoldId (id)), height);
    }

    const auto it = baseFonts.find (id);
    jassert (it != baseFonts.end());
    if (it == baseFonts.end())
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
    return sized (it->second, height);
}

const std::map<int, juce::Font>* VornFonts::buildFontTable (const char* name)
{
    if (name == nullptr)
        return nullptr;
    const std::string key (name);
    if (const auto it = fontTables.find (key); it != fontTables.end())
        return it->second.get();

    auto table = std::make_unique<FontMap>();
    if (key == "Japanese")
    {
        if (! loadPrivateFontFile (japaneseFace))
            return nullptr;
        *table = baseFonts;
        (*table)[japaneseSystem] = VornFaces::load (japaneseFace);
    }
    else if (key == "Cyrillic")
    {
        // Each font keeps its own face and weight where that face has the letters: drawn all
        // in one condensed bold, a sentence could not be told from the link or the heading in
        // it. A face without them gives way to the Cyrillic cut of its weight. Only an
        // installed face is asked for its glyphs: the font of a missing one has no typeface
        // of its own, and looking one up would ask the look-and-feel from this thread.
        for (int id = 0; id < (int) std::size (baseFaces); ++id)
        {
            const auto* face = VornFaces::find (baseFaces[id]);
            const bool hasLetters = face != nullptr && VornFaces::isInstalled (*face) && hasEveryGlyph (baseFonts[id], cyrillicLetters);
            (*table)[id] = hasLetters ? baseFonts[id] : VornFaces::load (isBoldId (id) ? cyrillicFace : cyrillicPlainFace);
        }
    }
    else
    {
        return nullptr;
    }
    return fontTables.emplace (key, std::move (table)).first->second.get();
}

bool VornFonts::loadPrivateFontFile (const std::string& faceName)
{
    const auto* face = VornFaces::find (faceName);
    return face != nullptr && VornFaces::isInstalled (*face);
}

//==============================================================================
bool VornFonts::isBoldId (int id)
{
    return id == codentBold || id == gothamBold || id == helveticaBold || id == helveticaCondensedBold || id == tradeGothicBold
        || id == tradeGothicCondensedBold || id == akzidenzBoldCondensed;
}

float VornFonts::getWrappedTextHeight (const juce::Font& font, const juce::String& text, float maxLineWidth)
{
    juce::GlyphArrangement glyphs;
    LineBreaks::addWrappedText (glyphs, font, text, 0.0f, 0.0f, maxLineWidth, juce::Justification::topLeft);
    return glyphs.getBoundingBox (0, -1, true).getHeight();
}

int VornFonts::getDigitSpacing (const juce::Font& font)
{
    juce::Path outline;
    if (! glyphOutline (font, '0', outline))
        return 0;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "000", 0.0f, 0.0f);
    if (glyphs.getNumGlyphs() < 2)
        return 0;
    const auto& second = glyphs.getGlyph (1);
    const float advance = second.getRight() - second.getLeft();
    return (int) (advance - outline.getBounds().getWidth() * font.getHeight() + 0.99f);
}

float VornFonts::getTextHeight (const juce::Font& font, const juce::String& text, int mode)
{
    switch (mode)
    {
        case ascentMode:
            return font.getAscent();

        case tallestInkMode:
        {
            int tallest = 0;
            for (auto c : text)
                tallest = std::max (tallest, (int) (font.getHeight() * inkHeight (font, c) + 0.99f));
            return (float) tallest;
        }

        case averageInkMode:
        {
            // Characters without ink (blanks) would pull the average down to nothing.
            float sum = 0.0f;
            int count = 0;
            for (auto c : text)
                if (const float ink = inkHeight (font, c); ink > 0.0f)
                {
                    sum += font.getHeight() * ink;
                    ++count;
                }
            return count == 0 ? 0.0f : std::ceil (sum / (float) count / 0.05f) * 0.05f;
        }

        default:
            return font.getHeight();
    }
}

void VornFonts::shrinkToFit (juce::Font& font, const juce::String& text, float minKerning, float maxWidth, float minHeight)
{
    if ((float) font.getStringWidth (text) <= maxWidth)
        return;

    while ((float) font.getStringWidth (text) > maxWidth)
    {
        if (font.getHeight() > minHeight)
            font.setHeight (std::max (minHeight, font.getHeight() - 1.0f));
        else if (font.getExtraKerningFactor() > minKerning)
            font.setExtraKerningFactor (std::max (minKerning, font.getExtraKerningFactor() - 0.005f));
        else
            break;
    }

    if ((float) font.getStringWidth (text) > maxWidth)
        font.setExtraKerningFactor (0.0f);
}

juce::Font VornFonts::forText (const juce::Font& font, const juce::String& text)
{
    if (languageFace() == nullptr || text.trim().isEmpty())
        return font;
    for (const auto& row : languageFonts)
    {
        if (row.font != &font)
            continue;
        const auto builtIn = baseFonts.find (row.id);
        if (builtIn == baseFonts.end())
            return font;
        const auto latin = sized (builtIn->second, row.height);
        return hasEveryGlyph (latin, text) ? latin : font;
    }
    return font;
}

juce::Font VornFonts::fitFont (const juce::Font& font, const juce::String& text)
{
    return fitFontLimited (font, text, std::numeric_limits<int>::max(), 2147483648.0f, fontHeightMode);
}

juce::Font VornFonts::fitFontLimited (const juce::Font& font, const juce::String& text, int maxWidth, float maxHeight, int mode)
{
    juce::Font f (font);
    float h = f.getHeight();

    // A Japanese text that runs much narrower in the built-in face than in the system one
    // has letters the built-in face lacks: the system face draws it. Faces that draw a
    // lacking letter as a wide "missing" box are caught by that box instead.
    if (isJapanese())
    {
        // A heading asked for in a bold face stays bold in the system face.
        auto system = getFont (japaneseSystem, false, h);
        if (isBoldFace (f))
            if (const auto* bold = VornFaces::find (japaneseFace, true); bold != nullptr && VornFaces::isInstalled (*bold))
                system = VornFaces::load (*bold).withHeight (system.getHeight());
        const int ownWidth = f.getStringWidth (text);
        const int systemWidth = system.getStringWidth (text);
        const bool narrow = systemWidth > 0 && (float) ownWidth / (float) systemWidth <= 0.7f;
        if (system.getTypefaceName() != f.getTypefaceName() && (narrow || ! hasEveryGlyph (f, text)))
            return fitFontLimited (system.withHeight (h), text, maxWidth, maxHeight, mode);
    }

    while (h > 0.0f)
    {
        if (f.getStringWidth (text) <= maxWidth && getTextHeight (f, text, mode) <= maxHeight)
            return f;
        h -= 0.5f;
        f.setHeight (h);
    }
    return font;
}
} // namespace Linkora
