#include "Kestrow.h"

namespace Linkora
{
Kestrow::Kestrow (VornDevice_I* pluginDevice) : BasicSportDeviceModel (pluginDevice, "Kestrow", "device_name_kestrow_png")
{
}
} // namespace Linkora
