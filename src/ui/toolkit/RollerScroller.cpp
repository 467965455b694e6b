/*
 * Animates a change of image as a timer-driven sequence: startRoll begins the roll, and tick moves
 * on through the pause and the slide to idle, where the timer stops. Offsets come from the time
 * elapsed since the phase began, not from a count of ticks, so a late tick catches up. Painting
 * also records the image shown, which the next roll takes as its outgoing one.
 */
#include "RollerScroller.h"

#include <limits>

namespace Linkora
{
RollerScroller::RollerScroller (Clock clock)
    : m_clock (clock ? std::move (clock) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
}

RollerScroller::~RollerScroller() { stopTimer(); }

void RollerScroller::startRoll (const juce::Image* incoming, bool up)
{
    m_outgoing = m_shown;
    m_incoming = incoming;
    m_up = up;
    m_offset = up ? getHeight() : -getHeight();
    m_phase = rolling;
    m_phaseStart = m_clock();
    repaint();
    startTimer (tickMs);
}

void RollerScroller::showStill (const juce::Image* image)
{
    stopTimer();
    m_phase = idle;
    m_offset = 0;
    m_outgoing = m_incoming = nullptr;
    // Idle painting draws the slide-in image at offset 0, so the still image takes that slot and
    // replaces one set earlier.
    m_slideIn = m_shown = image;
    repaint();
}

int RollerScroller::passed (int size) const
{
    // Unsigned difference: correct across a wrap of the millisecond counter.
    const auto elapsed = (juce::int64) (juce::uint32) (m_clock() - m_phaseStart);
    // With size 100, 125 ms give 125 * 100 / 250 = 50 pixels. The 64-bit product and the cap keep
    // a long stall from overflowing int.
    return (int) juce::jmin<juce::int64> (elapsed * size / passMs, std::numeric_limits<int>::max());
}

void RollerScroller::tick()
{
    switch (m_phase)
    {
        case rolling:
        {
            const int height = getHeight();
            if (m_up && m_offset > 0)
                m_offset = juce::jmax (height - passed (height), 0);
            else if (! m_up && m_offset < 0)
                m_offset = juce::jmin (passed (height) - height, 0);
            else
            {
                // The roll reached its place on the previous tick: start the pause.
                m_phase = pausing;
                m_phaseStart = m_clock();
                // Told last, after the phase and its start are set, so a listener that starts
                // another roll here is not overwritten.
                if (m_listener != nullptr)
                    m_listener->rollEnded (*this);
            }
            repaint();
            break;
        }
        case pausing:
            if ((juce::uint32) (m_clock() - m_phaseStart) > (juce::uint32) pauseMs)
            {
                m_phase = sliding;
                m_offset = getWidth();
                m_phaseStart = m_clock();
            }
            break;
        case sliding:
            if (m_offset > 0)
                m_offset = juce::jmax (getWidth() - passed (getWidth()), 0);
            if (m_offset > 0)
            {
                repaint();
                break;
            }
            // Stopped before the listener is told, so a roll started from slideEnded keeps its
            // timer.
            stopTimer();
            m_phase = idle;
            if (m_listener != nullptr)
                m_listener->slideEnded (*this);
            repaint();
            break;
        case idle:
            repaint();
            break;
    }
}

void RollerScroller::paint (juce::Graphics& g)
{
    const auto draw = [&g] (const juce::Image* image, int x, int y) {
        if (image != nullptr && image->isValid())
            g.drawImageAt (*image, x, y);
    };
    if (m_phase == rolling || m_phase == pausing)
    {
        const int height = getHeight();
        // Rolling up at height 100 and offset 40, the old image is at -60 and the new one at 40,
        // edge to edge.
        draw (m_outgoing, 0, m_up ? m_offset - height : m_offset + height);
        draw (m_incoming, 0, m_offset);
        m_shown = m_incoming;
    }
    else
    {
        // The screen that leaves is the one the roll brought in, not the one before it.
        draw (m_incoming, m_offset - getWidth(), 0);
        draw (m_slideIn, m_offset, 0);
        m_shown = m_slideIn;
    }
}
} // namespace Linkora
