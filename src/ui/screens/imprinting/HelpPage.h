#pragma once

#include "TourPage.h"

namespace Linkora
{
class ImageComponent;
class LineWithLink;
class VornSimplePushButton;

/**
    The tour's last page: where to find help, and END OF TOUR, which stays disabled until
    the band is set up and charged above 40 % and then stays enabled.
*/
class HelpPage : public TourPage
{
public:
    explicit HelpPage (ImprintingScreen& owner);
    ~HelpPage() override;

    static constexpr int leastPercentToFinish = 41;

    void update (Device& device) override;
    void buttonClicked (juce::Button* button) override;

    juce::Button& getEndOfTourButton() const;

    /** A text before or after the help link: nothing where the language has no translation
        of its own (gettext hands back the key), so no key ever reaches the screen. */
    static juce::String textAroundLink (const char* key, const juce::String& translation);
    LineWithLink& getHelpLine() const { return *m_helpLine; }

private:
    std::unique_ptr<VornSimplePushButton> m_endOfTour;
    std::unique_ptr<ImageComponent> m_support;
    std::unique_ptr<LineWithLink> m_helpLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPage)
};
} // namespace Linkora
