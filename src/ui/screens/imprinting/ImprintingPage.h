#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
class Device;
class ImprintingScreen;

/**
    One page of a set-up screen: 721 x 381 over the tours' background. The screen shows it,
    polls it with the band while it is shown and tells it when a report was shown over it.
    Message thread.
*/
class ImprintingPage : public juce::Component, public juce::Button::Listener
{
public:
    explicit ImprintingPage (ImprintingScreen& owner);
    ~ImprintingPage() override;

    /** One poll of the band while the page is shown. */
    virtual void update (Device&) {}
    /** The screen has just made this the page shown. */
    virtual void pageShown() {}
    /** A situation report was shown over the page. */
    virtual void sitRepShown() {}

    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics& g) override;

protected:
    ImprintingScreen& m_owner;

private:
    juce::Image m_background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImprintingPage)
};
} // namespace Linkora
