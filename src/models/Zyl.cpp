#include "Zyl.h"

namespace Linkora
{
Zyl::Zyl (VornDevice_I* pluginDevice) : BasicDeviceModel (pluginDevice, "zylbase", "device_name_zyl_png")
{
}
} // namespace Linkora
