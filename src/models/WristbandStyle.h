#pragma once

namespace Linkora
{
/** What tells the two wristband generations apart in their web routines: the class name
    that starts their log texts, the device type the service knows them by, and the names
    a band gets when the member gave it none. */
struct WristbandStyle
{
    const char* className;       // "Torvane", "Ostrel"
    const char* deviceType;      // "TORVANE", "TORVANE2"
    const char* defaultBandName; // stored on the service when it holds no name
    const char* productName;     // the product in a name made from the member's first name
    bool secondGeneration;

    static const WristbandStyle& firstGenerationStyle() noexcept
    {
        static const WristbandStyle style { "Torvane", "TORVANE", "VornNet Torvane", "Torvane", false };
        return style;
    }

    static const WristbandStyle& secondGenerationStyle() noexcept
    {
        static const WristbandStyle style { "Ostrel", "TORVANE2", "VornNet Torvane SE", "Torvane SE", true };
        return style;
    }
};
} // namespace Linkora
