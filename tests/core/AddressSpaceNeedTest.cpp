// The program's refusal to start in an address space too small for it.

#include "core/AddressSpaceNeed.h"

#include <gtest/gtest.h>

namespace Linkora::Test
{
namespace
{
// One row of the limit table: `limit` is in bytes, with 0 for no limit, and `what` labels the row
// in a failure message.
struct NeedCase
{
    const char* what;
    std::uint64_t limit;
    bool refused;
};

// The rows around leastAddressSpaceBytes fix the boundary: a limit equal to the need is accepted
// and one byte less is refused. Zero is accepted although it is the smallest number.
const NeedCase needCases[] = {
    { "no limit", 0, false },
    { "a limit far past the need", 4ull << 30, false },
    { "a limit at the need", leastAddressSpaceBytes, false },
    { "a byte less than the need", leastAddressSpaceBytes - 1, true },
    { "a limit of 100 MiB", 100ull << 20, true },
    { "a limit of a byte", 1, true },
};
} // namespace

TEST (AddressSpaceNeed, TheProgramStartsOnlyInTheAddressSpaceItNeeds)
{
    for (const auto& c : needCases)
    {
        SCOPED_TRACE (c.what);
        // An empty text means the program may start.
        EXPECT_EQ (addressSpaceRefusal (c.limit).isNotEmpty(), c.refused);
    }
}

TEST (AddressSpaceNeed, TheRefusalNamesTheLimitAndTheNeed)
{
    // 100 << 20 is 104857600, so the message must show the limit both in MiB and in bytes.
    const auto refusal = addressSpaceRefusal (100ull << 20);
    EXPECT_TRUE (refusal.contains ("limited to 100 MiB (104857600 bytes)")) << refusal;
    EXPECT_TRUE (refusal.contains ("needs at least " + juce::String ((juce::int64) (leastAddressSpaceBytes >> 20)) + " MiB"))
        << refusal;
    EXPECT_TRUE (refusal.endsWith ("\n"));
}
} // namespace Linkora::Test
