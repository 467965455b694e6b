/*
 * Splits one unsigned attribute into two three-bit fields, reading it from the device on each
 * call.
 */
#include "ZylDevice.h"
#include "AttributeKeys.h"

namespace Linkora
{
ZylDevice::ZylDevice (Device* device) : m_device (device)
{
    jassert (device != nullptr);
}

unsigned int ZylDevice::getSensorStatusLowField() const
{
    return m_device->getAttributeAsUInteger (Keys::sensorStatus, 0) & 0x7u;
}

unsigned int ZylDevice::getSensorStatusHighField() const
{
    // 0x0503 gives 5 here and 3 above.
    return (m_device->getAttributeAsUInteger (Keys::sensorStatus, 0) >> 8) & 0x7u;
}
} // namespace Linkora
