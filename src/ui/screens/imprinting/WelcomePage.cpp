/*
 * Lays out a tour page entirely in its constructor, from top to bottom: picture, body text, then a
 * two-column grid of ticked phrases. Each block takes its y from the bottom of the one above, so
 * the order of the steps matters. One font height is settled for the whole grid before any row is
 * made.
 */
#include "WelcomePage.h"
#include "ImprintingScreen.h"

#include "core/Language.h"
#include "core/VornLocale.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/VornFonts.h"

#include <algorithm>
#include <cmath>

namespace Linkora
{
namespace
{
const juce::Colour textGrey (102, 102, 102);
constexpr int bodyX = 56;
/** The two columns of check rows share this width. */
constexpr int columnsWidth = 434;
constexpr int checkGap = 6;

struct CheckRow
{
    const char* name;
    const char* key;
    int column, row;
};

const CheckRow checkRows[] = {
    { "sync", "TVImprint-Welcome::sync-torvane", 0, 0 },
    { "change-settings", "TVImprint-Welcome::change-settings", 0, 1 },
    { "set-goal", "TVImprint-Welcome::set-goal", 1, 0 },
    { "upgrade", "TVImprint-Welcome::upgrade-firmware", 1, 1 },
};
} // namespace

WelcomePage::WelcomePage (ImprintingScreen& owner) : TourPage (owner, "TVImprint-charging::heading")
{
    m_band = std::make_unique<ImageComponent> (juce::Image());
    m_band->setImage ("tv_tour_welcome_band_png");
    const int areaWidth = getBodyAreaWidth();
    m_band->setTopLeftPosition ((areaWidth - m_band->getWidth()) / 2, getHeader().getBottom() + 23);
    addAndMakeVisible (*m_band);

    const juce::String bodyText = translate ("TVImprint-Welcome::body");
    const auto bodyFont = VornFonts::fitFontLimited (VornFonts::getFont (8, false, 30.0f), bodyText, areaWidth - 101, 30.0f, 0);
    m_body = ImprintingScreen::createLabel ("body", bodyText, bodyFont, textGrey, juce::Justification::centredLeft);
    m_body->setTopLeftPosition (bodyX, m_band->getBottom() + 16);
    addAndMakeVisible (*m_body);

    // One font for all four rows, lowered until both columns fit side by side.
    const bool japanese = VornLocale::getLocaleName().equalsIgnoreCase ("ja");
    auto font = VornFonts::getFont (8, false, japanese ? 12.0f : 20.0f);
    // Captures the font by reference, so each call in the loop below measures at the height just
    // lowered.
    const auto widestOf = [&] (int column) {
        float widest = 0.0f;
        for (const auto& row : checkRows)
            if (row.column == column)
                widest = std::max (widest, VornFonts::fitFont (font, translate (row.key)).getStringWidthFloat (translate (row.key)));
        return widest;
    };
    // The tick's width is needed before any row exists, so a throwaway component loads the image
    // to measure it.
    const int checkWidth = [] {
        ImageComponent probe { juce::Image() };
        probe.setImage ("tv_tour_check_png");
        return probe.getWidth();
    }();
    const float allowance = (float) (columnsWidth - 2 * (checkWidth + checkGap));
    // Stops at height 6 even if the texts are still too wide, so a long translation cannot shrink
    // the font without end.
    while (widestOf (0) + widestOf (1) > allowance && font.getHeight() > 6.0f)
        font = font.withHeight (font.getHeight() - 0.5f);

    const int top = m_body->getBottom() + 18;
    const int leftColumnWidth = checkWidth + checkGap + (int) std::ceil (widestOf (0));
    // The right column starts at x 273 (56 + 217) unless the left one needs more: a left width of
    // 200 gives 56 + 224 = 280.
    const int columnX[2] = { bodyX, bodyX + std::max (leftColumnWidth + 24, columnsWidth / 2) };
    for (const auto& row : checkRows)
    {
        auto image = std::make_unique<ImageComponent> (juce::Image());
        image->setImage ("tv_tour_check_png");
        const int rowHeight = std::max (image->getHeight(), juce::roundToInt (font.getHeight()) + 1) + 8;
        const int y = top + row.row * rowHeight;
        image->setTopLeftPosition (columnX[row.column], y);
        auto label = ImprintingScreen::createLabel (row.name, translate (row.key), font, textGrey, juce::Justification::centredLeft);
        // Centres the text on its tick; the offset turns negative when the label is the taller
        // one.
        label->setTopLeftPosition (image->getRight() + checkGap, y + (image->getHeight() - label->getHeight()) / 2);
        addAndMakeVisible (*image);
        addAndMakeVisible (*label);
        // Moving the pointers leaves the components at the same address, so the page's child list
        // stays valid.
        m_checks.push_back (std::move (image));
        m_checkLabels.push_back (std::move (label));
    }
}

// Defined here because the header only forward-declares ImageComponent, and unique_ptr needs the
// full type to delete it.
WelcomePage::~WelcomePage() = default;
} // namespace Linkora
