#include "ChargerPoller.h"
#include "DeviceManager.h"
#include "ZylDevice.h"

namespace Linkora
{
ChargerPoller::~ChargerPoller()
{
    stopTimer();
}

void ChargerPoller::addListener (ChargerPollerListener* listener)
{
    jassert (listener != nullptr);
    if (listener != nullptr)
        m_listeners.addIfNotAlreadyThere (listener);
}

void ChargerPoller::removeListener (ChargerPollerListener* listener)
{
    m_listeners.removeFirstMatchingValue (listener);
}

void ChargerPoller::timerCallback()
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return;
    auto device = manager->getCurrentDevice();  // null unless exactly one device is attached
    if (device == nullptr)
        return;

    const ZylDevice charger (device.get());
    const unsigned int ready = charger.getSensorStatusLowField();
    const unsigned int present = charger.getSensorStatusHighField();

    juce::Array<int> becameReady, noLongerReady;
    if (ready != m_lastReadyField)
    {
        // Puck 1 before puck 0. Bit 2 counts as a change but names no puck the screens show.
        for (const int puck : { 1, 0 })
        {
            const unsigned int bit = 1u << puck;
            if (((ready ^ m_lastReadyField) & bit) != 0)
                ((ready & bit) != 0 ? becameReady : noLongerReady).add (puck);
        }
        m_lastReadyField = (juce::uint8) ready;
    }

    // A copy: a listener may remove itself (or another) while it is told.
    const auto listeners = m_listeners;
    for (auto* listener : listeners)
    {
        if (! m_listeners.contains (listener))
            continue;
        for (const int puck : becameReady)
            listener->sensorReady (puck);
        for (const int puck : noLongerReady)
            listener->sensorNotReady (puck);
        listener->sensorStatus (present, ready);
    }
}
} // namespace Linkora
