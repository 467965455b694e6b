#pragma once

#include "LedAnimation.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace Linkora
{
/**
    Shows the frames of a LedAnimation one after another at its speed, looping. A one-frame
    animation shows its image and starts no timer. The animation is not owned.

    The timer ticks at the animation's period; a frame ends when the millisecond counter has
    reached its deadline, so a late tick never shows a frame for less than its time. Message
    thread.
*/
class Animator : public juce::Component, private juce::Timer
{
public:
    Animator();
    ~Animator() override;

    /** Replaces the animation without starting it; null leaves the last image drawn. The same
        animation again changes nothing (setAnimationAndPlay restarts it). */
    void setAnimation (const LedAnimation* animation);
    /** Takes the animation (a different one replaces the running one) and plays it from its
        first frame; null stops and leaves the last image drawn. */
    void setAnimationAndPlay (const LedAnimation* animation);

    /** Restarts the current animation from its first frame, looping. */
    void play();
    /** Stops at the frame shown. */
    void stop();
    void showFrame (int index);

    const LedAnimation* getAnimation() const noexcept { return m_animation; }
    /** The resource name of the image shown; empty before the first frame. */
    juce::String getShownImageName() const;
    int getFrameIndex() const noexcept { return m_frameIndex; }
    int getTickPeriodMs() const noexcept { return m_tickPeriodMs; }
    bool isRunning() const noexcept { return m_running; }
    using juce::Timer::isTimerRunning;

    /** Replaces the millisecond counter the frames are timed by (tests). */
    void setClock (std::function<juce::uint32()> clock) { m_clock = std::move (clock); }

    void paint (juce::Graphics& g) override;
    /** One tick (the timer calls it; tests may too). */
    void timerCallback() override;

private:
    const LedAnimation* m_animation = nullptr;
    const LedAnimation::Frame* m_frame = nullptr;
    juce::uint32 m_deadline = 0;
    int m_tickPeriodMs = 33;
    int m_frameIndex = 0;
    bool m_loop = false;
    bool m_running = false;
    std::function<juce::uint32()> m_clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Animator)
};
} // namespace Linkora
