/*
 * Fills the tour page with two pieces of advice side by side. Each is 220 wide, so the first ends
 * at 265 and leaves 35 pixels before the second.
 */
#include "CarePage.h"

#include "core/Language.h"

namespace Linkora
{
CarePage::CarePage (ImprintingScreen& owner) : TourPage (owner, "TVImprint-Care::header")
{
    m_water = std::make_unique<CareContainer> ("tv_tour_care_water_lg_png", translate ("TVImprint-Care::water"), 11);
    m_water->setTopLeftPosition (45, 92);
    addAndMakeVisible (*m_water);
    m_wrist = std::make_unique<CareContainer> ("tv_tour_care_hand_fit_png", translate ("TVImprint-Care::wrist"), 0);
    m_wrist->setTopLeftPosition (300, 92);
    addAndMakeVisible (*m_wrist);
}

CarePage::~CarePage() = default;
} // namespace Linkora
