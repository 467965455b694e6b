#pragma once

#include "Device.h"

namespace Linkora
{
/** Typed access to the sensor-puck charger's attributes. */
class ZylDevice
{
public:
    explicit ZylDevice (Device* device);

    /** Bits 0 to 2 of "device.sensor-status": one per puck that is ready. */
    unsigned int getSensorStatusLowField() const;
    /** Bits 8 to 10, shifted down: one per puck that is present. */
    unsigned int getSensorStatusHighField() const;

private:
    VornObjectPtr<Device> m_device;
};
} // namespace Linkora
