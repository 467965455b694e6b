/*
 * Shows the charger's two bays and keeps them up to date from a poller. The poller's reports
 * arrive in sensorStatus, which reads the charge of the ready pucks, hands it to the bays and
 * passes a changed overall state to showChargeState. Polling starts with enter and stops with exit
 * or while a box is open. A click on a puck pauses it too, until that puck's box has closed.
 */
#include "ZylBody.h"

#include "ChargerScreens.h"
#include "ZylSensorInfoBox.h"
#include "models/Zyl.h"
#include "ui/screens/ScreenHost.h"

namespace Linkora
{
ZylBody::ZylBody (const VornTheme* theme)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setTheme (theme);
    setName ("zyl");
    setSize (721, 329);
    addAndMakeVisible (m_bay0);
    addAndMakeVisible (m_bay1);
    m_bay0.setTopLeftPosition (135, 189);
    m_bay1.setTopLeftPosition (135, 48);
    m_bay0.getPuck().addListener (this);
    m_bay1.getPuck().addListener (this);
    m_poller.addListener (this);

    showChargeState = [] (int status) { getScreenHost().showChargeState (status); };
    runBox = [] (Modal& box) { return getScreenHost().runModalBox (&box); };
}

ZylBody::~ZylBody()
{
    // The poller stops before the bays it reports to go.
    m_poller.stopTimer();
    m_poller.removeListener (this);
    m_bay0.getPuck().removeListener (this);
    m_bay1.getPuck().removeListener (this);
}

void ZylBody::startPolling (bool fresh)
{
    if (m_poller.isTimerRunning())
        return;
    if (fresh)
        m_poller.resetLastReadyField();
    // The timer's first tick is a full period away, so the bays are filled by a poll made here.
    m_poller.timerCallback();
    m_poller.startTimer (pollPeriodMs);
}

void ZylBody::enter()
{
    // The window is told the charge state again, and every ready puck counts as new.
    m_chargeStatus = noPuck;
    m_poller.resetLastReadyField();
    // Polled here as well because startPolling returns at once when the timer already runs.
    m_poller.timerCallback();
    startPolling (true);
}

void ZylBody::exit()
{
    m_poller.stopTimer();
}

void ZylBody::modalBoxOpening()
{
    m_poller.stopTimer();
}

void ZylBody::modalBoxClosed()
{
    // Forgetting the last state makes the next poll tell the window again if a puck is charging or
    // charged.
    m_chargeStatus = noPuck;
    startPolling (true);
}

void ZylBody::sensorStatus (unsigned int /*docked*/, unsigned int ready)
{
    const auto device = getScreenHost().getAttachedDevice();
    // Without a device the bays keep what they last showed.
    if (device == nullptr)
        return;
    // Starts from the best case, and one puck below 100 lowers it: charges of 100 and 40 give
    // charging, 100 and 100 give charged.
    int candidate = ready != 0 ? charged : noPuck;
    for (const int bay : { 1, 0 })
    {
        if ((ready & ChargerScreens::bayMask (bay)) != 0)
        {
            // A failed read counts as empty: the puck shows as charging rather than charged.
            const int percent = (int) device->getAttributeAsUInteger (ChargerScreens::puckKey (bay, "battery").toRawUTF8(), 0);
            // The bay copies the number during the call, so a pointer to a local is enough.
            getBay (bay).setBattery (&percent);
            if (percent < 100)
                candidate = charging;
        }
        else
        {
            getBay (bay).setBattery (nullptr);
        }
    }
    if (candidate != m_chargeStatus)
    {
        m_chargeStatus = candidate;
        if (showChargeState)
            showChargeState (candidate);
    }
}

void ZylBody::buttonClicked (juce::Button* button)
{
    int bay = -1;
    if (button == &m_bay0.getPuck())
        bay = 0;
    else if (button == &m_bay1.getPuck())
        bay = 1;
    if (bay < 0)
        return;
    const auto device = getScreenHost().getAttachedDevice();
    auto* charger = ChargerScreens::asCharger (device.get());
    if (charger == nullptr)
        return;
    const auto version = charger->getPuckVersion (bay);
    const auto serial = charger->getPuckSerialNumber (bay);
    {
        // The inner scope destroys the box before polling starts again.
        ZylSensorInfoBox box (this, bay, version, serial);
        m_poller.stopTimer();
        if (runBox)
            runBox (box);
    }
    // Not fresh: the poller keeps its last ready field. Does nothing if the timer was already
    // started while the box closed.
    startPolling (false);
}
} // namespace Linkora
