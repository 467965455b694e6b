#pragma once

namespace Linkora
{
/** Registers every device-model class with the device manager by its device type
    (start-up, before the plug-ins load). */
void registerDeviceModels();
} // namespace Linkora
