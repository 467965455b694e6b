#pragma once

#include <juce_events/juce_events.h>

namespace Linkora
{
/** Told by a ChargerPoller what changed on the sensor-puck charger (message thread). */
class ChargerPollerListener
{
public:
    virtual ~ChargerPollerListener() = default;

    /** The puck (0 or 1) became ready. */
    virtual void sensorReady (int /*puckIndex*/) {}
    /** The puck (0 or 1) is no longer ready. */
    virtual void sensorNotReady (int /*puckIndex*/) {}
    /** Every tick with a charger: the present pucks and the ready pucks, one bit per puck. */
    virtual void sensorStatus (unsigned int /*presentField*/, unsigned int /*readyField*/) {}
};

/**
    Watches the attached sensor-puck charger while the screens that own it are open: on each
    timer tick it reads "device.sensor-status" and tells its listeners which pucks became
    ready or stopped being ready. The owner starts the timer with the interval it wants.

    Only a single attached device is read; with none or several, a tick does nothing and the
    last ready field is kept, so the change is reported once one device is left.

    Message thread only.
*/
class ChargerPoller : private juce::Timer
{
public:
    ChargerPoller() = default;
    ~ChargerPoller() override;

    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;

    /** Listeners are told in the order they were added; they are not owned, and one added
        twice is told once. */
    void addListener (ChargerPollerListener* listener);
    void removeListener (ChargerPollerListener* listener);

    /** Forgets the ready field of the last tick, so that the next tick reports every ready
        puck as having become ready (a screen that comes back into view shows them all). */
    void resetLastReadyField() noexcept { m_lastReadyField = 0; }

    /** One tick (the timer calls it; tests may too). */
    void timerCallback() override;

private:
    juce::uint8 m_lastReadyField = 0;
    juce::Array<ChargerPollerListener*> m_listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChargerPoller)
};
} // namespace Linkora
