#pragma once

#include <array>

namespace Linkora
{
class Device;

/**
    What the settings screens may ask of a watch beyond its attributes: whether its firmware
    shows the extended statistics, and its workout stat loop as flags indexed by stat code.
    A device model that has these implements this interface; screens find it with `of` and
    never need to know the model's class. Message thread.
*/
class WatchStatSettings
{
public:
    /** Stat codes 0 to 11; the loop holds one flag per code. */
    static constexpr int workoutLoopSize = 12;
    using WorkoutLoop = std::array<bool, workoutLoopSize>;

    virtual ~WatchStatSettings() = default;

    virtual bool hasExtendedStatsFirmware() = 0;
    /** The loop as stored on the watch ("device.workout.loop"); a damaged entry is skipped. */
    virtual WorkoutLoop getWorkoutLoop() = 0;
    virtual void setWorkoutLoop (const WorkoutLoop& flags) = 0;

    /** The stat settings of a device whose model has them; null for every other device. */
    static WatchStatSettings* of (Device& device);
};
} // namespace Linkora
