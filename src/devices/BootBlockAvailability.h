#pragma once

#include <string>

namespace Linkora
{
class Device;

/**
    Decides whether a wristband may be put into its boot block on this computer and stores
    the answer in the device's m_isBootBlockAvailable, which the firmware update reads.

    Boot-block operation is refused only when the band's boot-block device is found below a
    host controller known to lose it (the black list); when the band is already in its boot
    block, when its boot-loader version is known, when the device is not found and when the
    USB topology cannot be read, it stays available. Every step is logged.

    Walks the USB topology under `sysfsRoot` (tests give a fake tree), so it blocks for the
    length of that walk. Message thread.
*/
void isBootBlockAvailable (Device& device, const std::string& sysfsRoot = "/sys");
} // namespace Linkora
