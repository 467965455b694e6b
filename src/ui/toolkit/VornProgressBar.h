#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Linkora
{
/**
    The status panel's progress bar: three-slice art, green up to the shown fraction and grey
    beyond it. A rise eases toward the new target in steps of stepSize every stepMs (about
    1.5 s from empty to full); a fall, or a rise of at most one step, shows at once. The bar
    repaints only when the shown value changes, so an idle window stays idle.
    Message thread only.
*/
class VornProgressBar : public juce::Component, private juce::Timer
{
public:
    /** The six slices: left cap, centre tile and right cap, in grey and in green. */
    struct Art
    {
        juce::Image leftGrey, centreGrey, rightGrey, leftGreen, centreGreen, rightGreen;
    };

    static constexpr float stepSize = 0.01f;
    static constexpr int stepMs = 15;

    /** The bar with the program's art (the status bar resources). */
    VornProgressBar();
    /** The bar with other art. */
    explicit VornProgressBar (const Art& art);
    ~VornProgressBar() override;

    /** The status bar resources; plain drawn slices where a resource is missing. */
    static Art loadArt();

    /** Sets the target (limited to 0..1): a rise of more than one step eases, anything else
        shows at once. */
    void setProgress (float target);
    float getShownValue() const { return m_shown; }
    float getTarget() const { return m_target; }

    /** True while the bar is visible, below its target and still stepping: the device
        routines wait for it before they report done. */
    bool isEasing() const;

    /** One easing step, as the timer takes it every stepMs (tests take steps themselves). */
    void step();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { step(); }
    void setShown (float value);

    Art m_art;
    float m_shown = 0.0f, m_target = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornProgressBar)
};
} // namespace Linkora
