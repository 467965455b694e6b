#pragma once

#include "devices/Device.h"
#include "devices/VornObjectPtr.h"

namespace Linkora
{
class WatchStatSettings;

/**
    The one attached device, taken from the device manager for the length of one operation of
    a settings tab and released with it: tabs never keep a device. Empty unless exactly one
    device is attached. Message thread.
*/
class AttachedDevice
{
public:
    AttachedDevice();

    explicit operator bool() const { return m_device != nullptr; }
    Device* operator->() const { return m_device.get(); }
    Device& operator*() const { return *m_device; }

    /** The watch operations of the device's model; null without a device or for a model
        that has none. */
    WatchStatSettings* watch() const;

private:
    VornObjectPtr<Device> m_device;
};
} // namespace Linkora
