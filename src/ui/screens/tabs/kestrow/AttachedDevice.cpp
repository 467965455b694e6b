/*
 * Takes the device manager's current device at construction and looks up its watch settings on
 * request; without a manager it stays empty.
 */
#include "AttachedDevice.h"
#include "devices/DeviceManager.h"
#include "models/WatchStatSettings.h"

namespace Linkora
{
AttachedDevice::AttachedDevice()
{
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        m_device = devices->getCurrentDevice();
}

WatchStatSettings* AttachedDevice::watch() const
{
    return m_device != nullptr ? WatchStatSettings::of (*m_device) : nullptr;
}
} // namespace Linkora
