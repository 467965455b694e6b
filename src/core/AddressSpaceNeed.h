#pragma once

// Below some address space the program cannot run: libcurl does not load, threads cannot be
// started, and the toolkit, which does not check its allocations, draws into memory it never
// got. Rather than start into that, the program refuses with a message that names the limit
// and what it needs.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Linkora
{
/** The least address space the program starts in: what a band's sync took at its highest
    (73 MiB, with the reservations bounded as under any limit), and room beside it for the
    largest picture the program takes (a first-use picture of 4096 x 4096: 64 MiB of pixels,
    21 MiB of halvings as it is fitted to its page, and its body of up to 16 MiB). */
constexpr std::uint64_t leastAddressSpaceBytes = 200ull << 20;

/** The message the program refuses to start with under an address-space limit of `limit` bytes
    (0: none); empty when it starts. */
juce::String addressSpaceRefusal (std::uint64_t limit);
} // namespace Linkora
