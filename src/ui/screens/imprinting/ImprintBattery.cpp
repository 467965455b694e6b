/*
 * Reads the band's charge as a level or a percent and lets options replace it. Without a device
 * both readings start from 0 and the options still apply, so a charge can be pretended with no
 * band attached.
 */
#include "ImprintBattery.h"

#include "core/Options.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "devices/TorvaneDevice.h"

#include <algorithm>

namespace Linkora
{
namespace
{
constexpr unsigned int fullLevel = 4;

ImprintBattery::Simulation& processSimulation()
{
    static ImprintBattery::Simulation simulation;
    return simulation;
}
} // namespace

unsigned int ImprintBattery::applyLevelOption (unsigned int level, int optionLevel)
{
    // Option 2 turns a level of 2 or 3 into 4 and leaves 1 alone; an option outside 0 to 3 changes
    // nothing.
    if (optionLevel >= 0 && optionLevel < (int) fullLevel && (unsigned int) optionLevel <= level)
        return fullLevel;
    return level;
}

unsigned int ImprintBattery::getLevel (Device* device)
{
    unsigned int level = 0;
    if (device != nullptr)
        level = TorvaneDevice (device).getBatteryLevel();
    return applyLevelOption (level, Options::getInstance()->getIntOption ("tv-imprint-battery-level"));
}

int ImprintBattery::Simulation::next (int optionPercent, int rate)
{
    // Rate 0 holds the percent still and keeps the modulo from dividing by zero. With option 50
    // and rate 3, two readings give 50 and the third 51.
    if (rate != 0)
    {
        counter = (counter + 1) % rate;
        if (counter == 0)
            ++increment;
    }
    return std::min (100, optionPercent + increment);
}

int ImprintBattery::getPercent (Device* device)
{
    int percent = device != nullptr ? (int) device->getAttributeAsUInteger (Keys::batteryCurrentPercent, 0) : 0;
    const auto* options = Options::getInstance();
    const int optionPercent = options->getIntOption ("tv-imprint-battery-percent");
    if (optionPercent != 0)
        percent = processSimulation().next (optionPercent, options->getIntOption ("tv-imprint-battery-charge-rate"));
    return percent;
}
} // namespace Linkora
