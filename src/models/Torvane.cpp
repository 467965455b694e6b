#include "Torvane.h"

namespace Linkora
{
Torvane::Torvane (VornDevice_I* pluginDevice) : BasicDeviceModel (pluginDevice, "Torvane", "device_name_torvane_png")
{
}
} // namespace Linkora
