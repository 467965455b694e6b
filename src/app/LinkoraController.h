#pragma once

#include <juce_events/juce_events.h>

namespace Linkora
{
/**
    Takes up each attached device: its timer re-enters the connection routine, which
    waits for exactly one device and runs the device's routines. Created at the end of
    start-up and never deleted. Message thread only.
*/
class LinkoraController : public juce::Timer, public juce::ChangeListener
{
public:
    static LinkoraController* getInstance();

    /** The millisecond counter at which start-up finished. */
    void setStartTime (juce::uint32 startTime) { m_startTime = startTime; }
    juce::uint32 getStartTime() const { return m_startTime; }

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    LinkoraController() = default;

    juce::uint32 m_startTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkoraController)
};
} // namespace Linkora
