#pragma once

namespace Linkora::Platform
{
/** Bounds the address space that the C library reserves for its allocations. By default each
    thread that allocates may get an arena of its own, and each arena reserves 64 MiB of address
    space (up to eight arenas per processor): an idle program with ten threads held 640 MiB of
    such reservations, most of a 1 GiB address-space limit, and every further thread took
    another 64 MiB. A few arenas serve this program's threads as well (they allocate little and
    seldom at the same time). Call it first in main, before any thread runs; a MALLOC_ARENA_MAX
    set in the environment is left to rule. */
void boundMemoryReservations();

/** The most arenas the program's allocations use (boundMemoryReservations). */
constexpr int mostAllocationArenas = 4;
} // namespace Linkora::Platform
