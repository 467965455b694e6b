#include "Ostrel.h"
#include "core/Log.h"

namespace Linkora
{
static constexpr const char* kLogSource = "Ostrel";

Ostrel::Ostrel (VornDevice_I* pluginDevice) : Ostrel (pluginDevice, "Torvane SE", "device_name_torvane_png")
{
}

Ostrel::Ostrel (VornDevice_I* pluginDevice, const char* className, const char* nameImage)
    : BasicDeviceModel (pluginDevice, className, nameImage)
{
}

Ostrel::~Ostrel()
{
    LK_LOG (LogDebug, "Ostrel object being destroyed\n");
}
} // namespace Linkora
