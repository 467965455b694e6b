#pragma once

#include "TourPage.h"

#include <vector>

namespace Linkora
{
class ImageComponent;

/** The tour's first page: the band, a welcome text and four things the program does. */
class WelcomePage : public TourPage
{
public:
    explicit WelcomePage (ImprintingScreen& owner);
    ~WelcomePage() override;

private:
    std::unique_ptr<ImageComponent> m_band;
    std::unique_ptr<juce::Label> m_body;
    std::vector<std::unique_ptr<ImageComponent>> m_checks;
    std::vector<std::unique_ptr<juce::Label>> m_checkLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomePage)
};
} // namespace Linkora
