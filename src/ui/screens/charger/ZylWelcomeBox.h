#pragma once

#include "ui/toolkit/ImageModalBox.h"

#include "devices/Device.h"

namespace Linkora
{
/**
    The greeting shown the first time the charger's pucks are seen: a picture of the charger
    with a heading and a line of text over it, and OK centred under them. The main window
    marks the ready pucks as greeted when it is answered with OK. Message thread.
*/
class ZylWelcomeBox : public ImageModalBox
{
public:
    explicit ZylWelcomeBox (juce::Component* owner);
    ~ZylWelcomeBox() override;

    /** Whether the charger's pucks are to be greeted: at least one is ready and none of the
        ready ones has seen the greeting, and no sensor firmware waits to be installed first
        (the update prompt comes then). Logs what it found. */
    static bool shouldGreet (Device& charger);
    /** Every puck ready now has seen the greeting. */
    static void markGreeted (Device& charger);

    const juce::Label& getHeader() const noexcept { return m_header; }
    const juce::Label& getBody() const noexcept { return m_body; }

    void resized() override;

private:
    juce::Label m_header { "header" }, m_body { "body" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylWelcomeBox)
};
} // namespace Linkora
