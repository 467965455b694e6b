/*
 * Steps through an animation's frames on a JUCE timer and paints the current one. setAnimation
 * swaps the data and works out the tick period, play shows frame 0 and starts the timer, and a
 * tick moves on once the frame's deadline has passed. The shown frame is a pointer into its
 * animation, which must therefore stay alive until a frame of another one is shown.
 */
#include "Animator.h"

#include "ui/toolkit/SkinPainting.h"

namespace Linkora
{
Animator::Animator() : m_clock ([] { return juce::Time::getMillisecondCounter(); })
{
    setInterceptsMouseClicks (false, false);
}

Animator::~Animator()
{
    stopTimer();
}

void Animator::setAnimation (const LedAnimation* animation)
{
    if (animation == m_animation)
        return;
    stop();
    m_animation = animation;
    // Whole milliseconds: 30 frames a second give 33. The lower limit of 1 keeps a rate of 0 from
    // dividing by zero.
    if (animation != nullptr)
        m_tickPeriodMs = 1000 / juce::jmax (1, animation->framesPerSecond);
}

void Animator::setAnimationAndPlay (const LedAnimation* animation)
{
    setAnimation (animation);
    if (animation != nullptr)
        play();
}

void Animator::play()
{
    if (m_animation == nullptr || m_animation->frames.empty())
        return;
    m_loop = true;
    m_running = true;
    showFrame (0);
    if (m_animation->frames.size() > 1)
        startTimer (m_tickPeriodMs);
    else
        stopTimer();
}

void Animator::stop()
{
    stopTimer();
    m_running = false;
}

void Animator::showFrame (int index)
{
    if (m_animation == nullptr || index < 0 || index >= (int) m_animation->frames.size())
        return;
    const auto* previous = m_frame;
    m_frame = &m_animation->frames[(size_t) index];
    // A frame of 3 ticks at 33 ms ends 99 ms from now.
    m_deadline = m_clock() + (juce::uint32) (m_tickPeriodMs * m_frame->ticks);
    m_frameIndex = index;
    // At 30 frames a second only the LED's glow changes: repaint where either frame has ink,
    // not the whole puck under it.
    if (previous != nullptr && ! previous->inked.isEmpty() && ! m_frame->inked.isEmpty())
        repaint (previous->inked.getUnion (m_frame->inked));
    else
        repaint();
}

juce::String Animator::getShownImageName() const
{
    return m_frame != nullptr ? m_frame->name : juce::String();
}

void Animator::timerCallback()
{
    if (! m_running || m_animation == nullptr)
    {
        stopTimer();
        return;
    }
    // The difference, not a comparison of the two counters: the counter wraps after 49 days.
    if ((juce::int32) (m_clock() - m_deadline) < 0)
        return;
    const int next = m_frameIndex + 1;
    if (next < (int) m_animation->frames.size())
        showFrame (next);
    else if (m_loop)
        showFrame (0);
    else
        stop();
}

void Animator::paint (juce::Graphics& g)
{
    if (m_frame != nullptr && m_frame->image.isValid())
        drawSkinImage (g, m_frame->image, 0, 0);
}
} // namespace Linkora
