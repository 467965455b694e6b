#pragma once

namespace VornSim
{
/** Registers the simulated watch's actions: "watchReadRuns" (readWorkouts), "watchConvertRuns"
    (convertWorkouts) and "watchWriteMessage" (writeAttaboy). */
void registerWatchActions();
} // namespace VornSim
