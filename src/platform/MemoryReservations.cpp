#include "MemoryReservations.h"

#include <cstdlib>
#include <malloc.h>

namespace Linkora::Platform
{
void boundMemoryReservations()
{
    if (std::getenv ("MALLOC_ARENA_MAX") == nullptr)
        mallopt (M_ARENA_MAX, mostAllocationArenas);
}
} // namespace Linkora::Platform
