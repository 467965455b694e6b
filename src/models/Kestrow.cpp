#include "Kestrow.h"

namespace Linkora
{
Kestrow::Kestrow (VornDevice_I* pluginDevice) : BasicDeviceModel (pluginDevice, "Kestrow", "device_name_kestrow_png")
{
}
} // namespace Linkora
