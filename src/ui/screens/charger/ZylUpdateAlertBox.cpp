/*
 * Shows an update offer whose text and right button follow the docked pucks. The constructor
 * applies the present state once and then starts polling; sensorStatus passes on only the changes
 * that matter, and applyDocked does the visible work.
 */
#include "ZylUpdateAlertBox.h"

#include "ChargerScreens.h"
#include "core/Log.h"
#include "ui/screens/ScreenHost.h"

namespace Linkora
{
static constexpr const char* kLogSource = "ZylUpdateAlertBox";

ZylUpdateAlertBox::ZylUpdateAlertBox (const juce::String& textBoth, const juce::String& textFewer, const juce::String& laterText,
                                      const juce::String& updateText, juce::Component* owner, Device* device,
                                      const juce::String& releaseNotes)
    : UpdateAlertBox (textBoth, laterText, updateText, owner, device, releaseNotes, -1, true), m_textBoth (textBoth), m_textFewer (textFewer)
{
    const auto current = getScreenHost().getAttachedDevice();
    m_lastDocked = (juce::uint8) ChargerScreens::dockedField (current.get());
    applyDocked (m_lastDocked);

    m_poller.addListener (this);
    if (! m_poller.isTimerRunning())
    {
        m_poller.timerCallback();
        m_poller.startTimer (pollPeriodMs);
    }
}

ZylUpdateAlertBox::~ZylUpdateAlertBox()
{
    m_poller.stopTimer();
    m_poller.removeListener (this);
}

void ZylUpdateAlertBox::applyDocked (unsigned int docked)
{
    const bool both = docked == ChargerScreens::bothBays;
    const auto& text = both ? m_textBoth : m_textFewer;
    // The extra height may be added only straight after setText: adding it for an unchanged text
    // would make the box grow at each call.
    if (text != getText())
    {
        setText (text);
        // The plain alert's height came back with the new text: the release notes above it
        // keep their room.
        if (const auto* notes = getTextBox())
            setSize (getWidth(), getHeight() + notes->getBottom() - buttonBottomMargin);
    }
    if (auto* update = getRightButton())
        update->setEnabled (both);
    LK_LOG (LogInfo, "sensor firmware offer: UPDATE %s\n", both ? "enabled" : "disabled, a sensor is missing");
}

void ZylUpdateAlertBox::sensorStatus (unsigned int docked, unsigned int /*ready*/)
{
    // Only a change to or from both pucks is applied. From one puck to none, text and button would
    // stay the same, so only the stored value moves on.
    if (docked != m_lastDocked && (docked == ChargerScreens::bothBays || m_lastDocked == ChargerScreens::bothBays))
        applyDocked (docked);
    m_lastDocked = (juce::uint8) docked;
}
} // namespace Linkora
