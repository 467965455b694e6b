/*
 * Supplies the Ostrel base with this model's name and image.
 */
#include "Sarkel.h"

namespace Linkora
{
Sarkel::Sarkel (VornDevice_I* pluginDevice) : Ostrel (pluginDevice, "Sarkel", "device_name_sarkel_png")
{
}
} // namespace Linkora
