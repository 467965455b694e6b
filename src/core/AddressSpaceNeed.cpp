/*
 * Compares an address-space limit with the program's minimum and words the refusal.
 */
#include "AddressSpaceNeed.h"
#include "ProcessConstants.h"

namespace Linkora
{
juce::String addressSpaceRefusal (std::uint64_t limit)
{
    if (limit == 0 || limit >= leastAddressSpaceBytes)
        return {};
    // The shift drops any part of a MiB: 209715199 bytes, one short of enough, shows as 199, so
    // the message gives the exact bytes too.
    const auto mib = [] (std::uint64_t bytes) { return juce::String ((juce::int64) (bytes >> 20)); };
    return juce::String (applicationName) + " does not start: its address space is limited to " + mib (limit)
           + " MiB (" + juce::String ((juce::int64) limit) + " bytes), and it needs at least " + mib (leastAddressSpaceBytes)
           + " MiB. Raise the limit (ulimit -v) and start it again.\n";
}
} // namespace Linkora
