#include "MemoryReservations.h"

#include <cstdlib>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

namespace Linkora::Platform
{
namespace
{
/** A resource's soft limit in bytes; 0 for none (or one that cannot be read). */
std::uint64_t softLimit (int resource)
{
    rlimit limit {};
    if (getrlimit (resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return (std::uint64_t) limit.rlim_cur;
}
} // namespace

ReservationBounds reservationBoundsFor (std::uint64_t addressSpace, std::uint64_t stackLimit)
{
    ReservationBounds bounds;
    if (addressSpace == 0)
        return bounds;
    // Every arena past the first reserves 64 MiB of the limit before it holds a byte.
    bounds.arenas = 1;
    // A smaller limit of the stack's own already gives the threads less.
    if (stackLimit == 0 || stackLimit > limitedThreadStackBytes)
        bounds.threadStackBytes = limitedThreadStackBytes;
    return bounds;
}

std::uint64_t addressSpaceLimit()
{
    return softLimit (RLIMIT_AS);
}

void boundMemoryReservations()
{
    const auto bounds = reservationBoundsFor (addressSpaceLimit(), softLimit (RLIMIT_STACK));
    if (std::getenv ("MALLOC_ARENA_MAX") == nullptr)
        mallopt (M_ARENA_MAX, bounds.arenas);
    if (bounds.threadStackBytes == 0)
        return;
    // The default of every thread started without a size of its own: ours, the toolkit's,
    // libcurl's resolver and the plug-ins'.
    pthread_attr_t attributes;
    if (pthread_getattr_default_np (&attributes) != 0)
        return;
    if (pthread_attr_setstacksize (&attributes, bounds.threadStackBytes) == 0)
        pthread_setattr_default_np (&attributes);
    pthread_attr_destroy (&attributes);
}
} // namespace Linkora::Platform
