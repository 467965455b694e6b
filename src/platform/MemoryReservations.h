#pragma once

#include <cstddef>
#include <cstdint>

namespace Linkora::Platform
{
/** Bounds the address space that the C library reserves for allocations and thread stacks. By
    default each thread that allocates may get an arena of its own, and each arena reserves 64 MiB
    of address space (up to eight arenas per processor): an idle program with ten threads held
    640 MiB of such reservations, most of a 1 GiB address-space limit, and every further thread
    took another 64 MiB. A few arenas serve this program's threads as well (they allocate little
    and seldom at the same time).

    Under an address-space limit the reservations themselves are what runs out: at 260 MiB the
    three further arenas (192 MiB) and ten 8 MiB thread stacks left no room for a thread, for
    libcurl or for a picture's pixels, and the toolkit, which does not check its allocations,
    drew into pixels it never got. There the program keeps to one arena and gives its threads
    (and the libraries' threads) smaller stacks (reservationBoundsFor).

    Call it first in main, before any thread runs; a MALLOC_ARENA_MAX set in the environment is
    left to rule. */
void boundMemoryReservations();

/** The most arenas the program's allocations use without an address-space limit. */
constexpr int mostAllocationArenas = 4;

/** A thread's stack under an address-space limit: the deepest stack of a band's sync touched
    72 KiB, and the parsers of outside text bound their nesting. */
constexpr std::size_t limitedThreadStackBytes = 2u << 20;

/** What boundMemoryReservations sets. */
struct ReservationBounds
{
    /** The most arenas the C library's allocations use. */
    int arenas = mostAllocationArenas;
    /** The stack of a thread started without a size of its own; 0 leaves the system's. */
    std::size_t threadStackBytes = 0;
};

/** The bounds for a process whose address space is limited to `addressSpaceLimit` bytes and whose
    main stack to `stackLimit` bytes (0: no limit), which is also the threads' stack the system
    gives by default. */
ReservationBounds reservationBoundsFor (std::uint64_t addressSpaceLimit, std::uint64_t stackLimit);

/** The process's address-space limit (RLIMIT_AS, the soft one) in bytes; 0 when it has none. */
std::uint64_t addressSpaceLimit();
} // namespace Linkora::Platform
