#pragma once

#include "devices/Device.h"
#include "devices/VornObjectPtr.h"

namespace Linkora
{
class Zyl;

/**
    What every charger screen asks of the attached device (which it gets from getScreenHost()),
    in one place: whether it is the charger, its status fields and the pucks' own keys.
    Message thread.
*/
namespace ChargerScreens
{
/** The device as the charger's model; null for another device or none. */
Zyl* asCharger (Device* device);

/** Bits 0 to 2 of "device.sensor-status" (one per ready puck); 0 without a device or when
    the read fails. */
unsigned int readyField (Device* device);
/** Bits 8 to 10, shifted down (one per docked puck); 0 without a device or on a failed read. */
unsigned int dockedField (Device* device);

/** "device.sensor." + (bay + 1) + "." + name. */
juce::String puckKey (int bay, const char* name);

/** The bit of a bay in the ready and docked fields. */
inline unsigned int bayMask (int bay) noexcept { return 1u << bay; }

/** Both bays' bits: both pucks ready, or both docked. */
constexpr unsigned int bothBays = 3;
} // namespace ChargerScreens
} // namespace Linkora
