#include "NewDeviceRoutine.h"
#include "core/Log.h"
#include "core/ResumableRoutine.h"
#include "devices/Device.h"

namespace Linkora
{
static constexpr const char* kLogSource = "LinkoraController";

int processNewDevice (Device& device)
{
    // The device's first pass joins here; until then the device is only taken up.
    LK_LOG (LogInfo, "processNewDevice: %s %s\n", device.getClassName(), device.getSerialNumber().toRawUTF8());
    return routineDone;
}
} // namespace Linkora
