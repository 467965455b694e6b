/*
 * Gives the screens the charger's model, status fields and puck keys; each field read wraps the
 * device in a temporary ZylDevice, or answers 0 without a device.
 */
#include "ChargerScreens.h"

#include "devices/ZylDevice.h"
#include "models/Zyl.h"

namespace Linkora::ChargerScreens
{
Zyl* asCharger (Device* device)
{
    return dynamic_cast<Zyl*> (device);
}

unsigned int readyField (Device* device)
{
    return device != nullptr ? ZylDevice (device).getSensorStatusLowField() : 0u;
}

unsigned int dockedField (Device* device)
{
    return device != nullptr ? ZylDevice (device).getSensorStatusHighField() : 0u;
}

juce::String puckKey (int bay, const char* name)
{
    return Zyl::puckKey (bay, name);
}
} // namespace Linkora::ChargerScreens
