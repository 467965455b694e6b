/*
 * Keeps the wording of an open question in line with the number of ready pucks. The constructor
 * reads the ready field once to choose the first text, then starts a poller whose reports reach
 * sensorStatus, where the text is swapped when needed.
 */
#include "ZylAlertBox.h"

#include "ChargerScreens.h"
#include "core/Log.h"
#include "ui/screens/ScreenHost.h"

namespace Linkora
{
static constexpr const char* kLogSource = "ZylAlertBox";

ZylAlertBox::ZylAlertBox (juce::Component* owner, const juce::String& textBoth, const juce::String& textFewer, const juce::String& first,
                          const juce::String& second, bool closeOnDeviceChange)
    : VornAlertBox (owner, textBoth, first, second, {}, closeOnDeviceChange), m_textBoth (textBoth), m_textFewer (textFewer)
{
    const auto device = getScreenHost().getAttachedDevice();
    m_lastReady = (juce::uint8) ChargerScreens::readyField (device.get());
    setText (m_lastReady == ChargerScreens::bothBays ? m_textBoth : m_textFewer);

    m_poller.addListener (this);
    if (! m_poller.isTimerRunning())
    {
        // Polls at once, so the first report does not wait for the first half second to pass.
        m_poller.timerCallback();
        m_poller.startTimer (pollPeriodMs);
    }
}

ZylAlertBox::~ZylAlertBox()
{
    m_poller.stopTimer();
    m_poller.removeListener (this);
}

// With both ready the field is 3: going from 3 to 1 swaps the text, going from 1 to 2 or 0 leaves
// it.
void ZylAlertBox::sensorStatus (unsigned int /*docked*/, unsigned int ready)
{
    // Only a change to or from both pucks changes the text.
    if (ready != m_lastReady && (ready == ChargerScreens::bothBays || m_lastReady == ChargerScreens::bothBays))
    {
        LK_LOG (LogInfo, "sensor reset asked of %s\n", ready == ChargerScreens::bothBays ? "both sensors" : "one sensor");
        setText (ready == ChargerScreens::bothBays ? m_textBoth : m_textFewer);
    }
    m_lastReady = (juce::uint8) ready;
}
} // namespace Linkora
