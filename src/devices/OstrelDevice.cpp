/*
 * Reads and writes the band's PIN and goal celebration as attributes of the wrapped device,
 * keeping no copy here, so each call goes to the device.
 */
#include "OstrelDevice.h"
#include "AttributeKeys.h"

namespace Linkora
{
OstrelDevice::OstrelDevice (Device* device) : TorvaneDevice (device) {}

juce::String OstrelDevice::getPin() const { return m_device->getAttributeAsString (Keys::pin, ""); }
unsigned int OstrelDevice::getGoalCelebration() const { return m_device->getAttributeAsUInteger (Keys::goalCelebration, 0); }
bool OstrelDevice::setGoalCelebration (unsigned int value)
{
    return m_device->setAttributeFromUInteger (Keys::goalCelebration, value != 0 ? 1u : 0u);
}
} // namespace Linkora
