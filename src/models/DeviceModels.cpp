/*
 * Ties each device type name to a small function that allocates the matching model class and
 * returns it as a Device pointer.
 */
#include "DeviceModels.h"
#include "Dalrit.h"
#include "Kestrow.h"
#include "Ostrel.h"
#include "Sarkel.h"
#include "Torvane.h"
#include "Zyl.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
void registerDeviceModels()
{
    DeviceManager::registerDeviceClass ("dalrit", [] (VornDevice_I* d) -> Device* { return new Dalrit (d); });
    DeviceManager::registerDeviceClass ("kestrow", [] (VornDevice_I* d) -> Device* { return new Kestrow (d); });
    DeviceManager::registerDeviceClass ("torvane", [] (VornDevice_I* d) -> Device* { return new Torvane (d); });
    // The type text is the lookup key and need not resemble the class name: "torvanese" builds an
    // Ostrel.
    DeviceManager::registerDeviceClass ("torvanese", [] (VornDevice_I* d) -> Device* { return new Ostrel (d); });
    DeviceManager::registerDeviceClass ("sarkel", [] (VornDevice_I* d) -> Device* { return new Sarkel (d); });
    DeviceManager::registerDeviceClass ("zylbase", [] (VornDevice_I* d) -> Device* { return new Zyl (d); });
}
} // namespace Linkora
