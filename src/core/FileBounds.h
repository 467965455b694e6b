#pragma once

// How many bytes the program reads of each kind of its own files. Anyone who shares the data
// folder can put a file of any size in one's place, and a file read whole is held whole in
// memory: past its bound a file is refused, and the reader's default serves. The bounds are far
// above what the program itself writes there, so that no real file is refused, and far below
// what would hurt.

#include <cstddef>

namespace Linkora::FileBounds
{
constexpr size_t kib = 1024;
constexpr size_t mib = 1024 * kib;

/** A settings file (linkora.ini): a few name=value lines. */
constexpr size_t settings = 1 * mib;
/** The state store (linkora.dat): the shoe-sensor records, tens of KB. */
constexpr size_t stateStore = 16 * mib;
/** The configuration document (config.dat, or the file an option names): what its download
    takes (web/BodyLimit.h) must be read back. */
constexpr size_t configurationDocument = 4 * mib;
/** A service catalogue (<server>.json): a few KB. */
constexpr size_t serviceCatalogue = 1 * mib;
/** A device's raw workouts taken from a file instead of the device: the largest store of the
    devices holds 1 MiB. */
constexpr size_t workoutRaw = 16 * mib;
/** How much of a log its version check reads: the banner stands in its first lines. */
constexpr size_t logStart = 64 * kib;
/** How much of a log an error report takes: its end, where the latest lines are. */
constexpr size_t reportedLog = 4 * mib;
} // namespace Linkora::FileBounds
