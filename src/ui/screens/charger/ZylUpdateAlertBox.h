#pragma once

#include "devices/ChargerPoller.h"
#include "ui/screens/boxes/UpdateAlertBox.h"

namespace Linkora
{
/**
    The offer of new sensor firmware. The pucks are updated together, so UPDATE is offered
    only while both sit in the charger; with fewer the text asks for the second puck and UPDATE
    is disabled. The box follows the pucks while it is open. Results as every update offer's.
    Message thread.
*/
class ZylUpdateAlertBox : public UpdateAlertBox, private ChargerPollerListener
{
public:
    static constexpr int pollPeriodMs = 1000;

    /** Texts as shown (translated). */
    ZylUpdateAlertBox (const juce::String& textBoth, const juce::String& textFewer, const juce::String& laterText,
                       const juce::String& updateText, juce::Component* owner, Device* device, const juce::String& releaseNotes);
    ~ZylUpdateAlertBox() override;

    ChargerPoller& getPoller() noexcept { return m_poller; }

private:
    void sensorStatus (unsigned int docked, unsigned int ready) override;
    /** Shows the text for the docked pucks and enables UPDATE only for both. */
    void applyDocked (unsigned int docked);

    const juce::String m_textBoth, m_textFewer;
    juce::uint8 m_lastDocked = 0;
    ChargerPoller m_poller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylUpdateAlertBox)
};
} // namespace Linkora
