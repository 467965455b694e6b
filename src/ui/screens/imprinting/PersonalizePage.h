#pragma once

#include "ImprintingPage.h"

#include <memory>

namespace Linkora
{
class ImageComponent;
class VornLabelButton;

/**
    The page shown while the user sets the band up on the service's web page, with a link
    that opens that page again for a user who does not see it.
*/
class PersonalizePage : public ImprintingPage
{
public:
    explicit PersonalizePage (ImprintingScreen& owner);
    ~PersonalizePage() override;

    void buttonClicked (juce::Button* button) override;
    juce::Button& getLinkButton() const;

private:
    std::unique_ptr<ImageComponent> m_band;
    std::unique_ptr<juce::Label> m_noPage;
    std::unique_ptr<VornLabelButton> m_link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PersonalizePage)
};
} // namespace Linkora
