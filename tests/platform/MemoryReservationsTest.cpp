// What the program reserves for allocations and thread stacks, with and without a limit of its
// address space.

#include "platform/MemoryReservations.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
// The 64-bit type matters: 16384 * mib is 2^34, which would not fit in 32 bits.
constexpr std::uint64_t mib = 1u << 20;

// A zero in addressSpace or stack means that there is no such limit. A zero in threadStack means
// that the system's own stack size is kept.
struct ReservationCase
{
    const char* what;
    std::uint64_t addressSpace;
    std::uint64_t stack;
    int arenas;
    std::size_t threadStack;
};

// The address space alone decides the arenas. The thread stack is bounded only when the address
// space is limited and the stack limit is either absent or above the bound: bound + 4096 gives the
// bound, exactly the bound gives 0.
const ReservationCase reservationCases[] = {
    { "no address-space limit: the usual arenas, the system's stacks", 0, 8 * mib, Platform::mostAllocationArenas, 0 },
    { "no limit of either", 0, 0, Platform::mostAllocationArenas, 0 },
    { "a tight address space", 260 * mib, 8 * mib, 1, Platform::limitedThreadStackBytes },
    { "a roomy address space is still a limit", 16384 * mib, 8 * mib, 1, Platform::limitedThreadStackBytes },
    { "a limit without a stack limit", 260 * mib, 0, 1, Platform::limitedThreadStackBytes },
    { "a stack limit just past the bound", 260 * mib, Platform::limitedThreadStackBytes + 4096, 1,
      Platform::limitedThreadStackBytes },
    { "a stack limit at the bound stays the system's", 260 * mib, Platform::limitedThreadStackBytes, 1, 0 },
    { "a smaller stack limit stays the system's", 260 * mib, 1 * mib, 1, 0 },
};
} // namespace

TEST (MemoryReservations, BoundsFollowTheAddressSpaceAndStackLimits)
{
    for (const auto& c : reservationCases)
    {
        SCOPED_TRACE (c.what);
        const auto bounds = Platform::reservationBoundsFor (c.addressSpace, c.stack);
        EXPECT_EQ (bounds.arenas, c.arenas);
        EXPECT_EQ (bounds.threadStackBytes, c.threadStack);
    }
}
} // namespace Linkora::Test
