#pragma once

// What the shoe-sensor unit's tests share: the simulated fixture's plugIn answers only the
// models without web checks of their own, so the unit is taken from the device manager.

#include "SimulatedDeviceTest.h"
#include "models/Dalrit.h"

namespace Linkora::Test
{
/** The attached shoe-sensor unit once it is ready; null (with a test failure) otherwise. */
inline Dalrit* getReadyDalrit()
{
    auto device = DeviceManager::getInstance()->getCurrentDevice();
    auto* unit = dynamic_cast<Dalrit*> (device.get());
    EXPECT_NE (unit, nullptr) << "no shoe-sensor unit attached";
    return unit != nullptr && unit->getCommandState() == Device::stateDone ? unit : nullptr;
}
} // namespace Linkora::Test
