#include "Dalrit.h"

namespace Linkora
{
Dalrit::Dalrit (VornDevice_I* pluginDevice) : BasicSportDeviceModel (pluginDevice, "Dalrit", "device_name_dalrit_png")
{
}
} // namespace Linkora
