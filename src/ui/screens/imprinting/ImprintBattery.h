#pragma once

#include <juce_core/juce_core.h>

namespace Linkora
{
class Device;

/**
    The band's charge as the set-up screens read it, with the options that let a test or a
    demonstration pretend: "tv-imprint-battery-level" (a level from 0 to 3 at or below the
    real one reads as full), "tv-imprint-battery-percent" (a percent in place of the band's)
    and "tv-imprint-battery-charge-rate" (that percent rises by one every so many readings).
    Message thread.
*/
class ImprintBattery
{
public:
    /** 0..4 for the device (0 without one). */
    static unsigned int getLevel (Device* device);
    /** 0..100 for the device (0 without one). */
    static int getPercent (Device* device);

    /** The level that the level option makes of the band's own. */
    static unsigned int applyLevelOption (unsigned int level, int optionLevel);

    /** The pretended charge: a percent that rises by one every `rate` readings. The process
        keeps one (the readings go on across screens); tests make their own. */
    struct Simulation
    {
        int counter = 0;
        int increment = 0;
        int next (int optionPercent, int rate);
    };
};
} // namespace Linkora
