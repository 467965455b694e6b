#pragma once

#include "devices/ChargerPoller.h"
#include "ui/screens/boxes/VornAlertBox.h"

namespace Linkora
{
/**
    The question before the charger resets its sensors. Its text speaks of both sensors while
    both pucks are ready and of one otherwise, and follows the pucks while it is open.
    Results as every alert's. Message thread.
*/
class ZylAlertBox : public VornAlertBox, private ChargerPollerListener
{
public:
    static constexpr int pollPeriodMs = 500;

    /** Texts as shown (translated); `first` is the result-1 button, `second` the rightmost. */
    ZylAlertBox (juce::Component* owner, const juce::String& textBoth, const juce::String& textFewer, const juce::String& first,
                 const juce::String& second, bool closeOnDeviceChange);
    ~ZylAlertBox() override;

    ChargerPoller& getPoller() noexcept { return m_poller; }

private:
    void sensorStatus (unsigned int docked, unsigned int ready) override;

    const juce::String m_textBoth, m_textFewer;
    juce::uint8 m_lastReady = 0;
    ChargerPoller m_poller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylAlertBox)
};
} // namespace Linkora
