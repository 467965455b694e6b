/*
 * Finds a device's stat settings by dynamic_cast, so callers must test for null.
 */
#include "WatchStatSettings.h"
#include "devices/Device.h"

namespace Linkora
{
WatchStatSettings* WatchStatSettings::of (Device& device)
{
    return dynamic_cast<WatchStatSettings*> (&device);
}
} // namespace Linkora
