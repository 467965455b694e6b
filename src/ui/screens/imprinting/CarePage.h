#pragma once

#include "CareContainer.h"
#include "TourPage.h"

namespace Linkora
{
/** The tour's care page: keep the band dry, wear it snug. */
class CarePage : public TourPage
{
public:
    explicit CarePage (ImprintingScreen& owner);
    ~CarePage() override;

private:
    std::unique_ptr<CareContainer> m_water, m_wrist;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CarePage)
};
} // namespace Linkora
