#pragma once

#include "core/VornLocale.h"
#include "devices/DeviceManager.h"

namespace Linkora
{
/** What the settings tabs read of the world at each load, click or save: they keep no
    device of their own. */
namespace TabDevice
{
/** The one attached device; none unless exactly one is attached (or no device manager). */
inline VornObjectPtr<Device> attached()
{
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    return devices != nullptr ? devices->getCurrentDevice() : VornObjectPtr<Device>();
}

/** The interface language is Japanese, which some tabs lay out with other fonts. */
inline bool isJapanese() { return VornLocale::getLocaleName().startsWithIgnoreCase ("ja"); }
} // namespace TabDevice
} // namespace Linkora
