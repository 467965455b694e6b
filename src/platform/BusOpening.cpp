/*
 * Opens an sd-bus connection, either through the library's default-bus calls or by building one
 * for a given address step by step.
 */
#include "BusOpening.h"

#include <systemd/sd-bus.h>

namespace Linkora::Platform
{
int openBus (sd_bus** bus, const std::string& address, DefaultBus fallback)
{
    *bus = nullptr;
    int result = 0;
    if (address.empty())
    {
        result = fallback == DefaultBus::system ? ::sd_bus_open_system (bus) : ::sd_bus_open_user (bus);
    }
    else
    {
        result = ::sd_bus_new (bus);
        if (result >= 0)
            result = ::sd_bus_set_address (*bus, address.c_str());
        if (result >= 0)
            result = ::sd_bus_set_bus_client (*bus, 1);
        if (result >= 0)
            result = ::sd_bus_start (*bus);
    }
    // The unref call returns null, so this both frees a half-built connection and clears the
    // caller's pointer.
    if (result < 0 && *bus != nullptr)
        *bus = ::sd_bus_flush_close_unref (*bus);
    return result < 0 ? result : 0;
}
} // namespace Linkora::Platform
