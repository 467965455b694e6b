/*
 * Asks the kernel through the raw system call, without caching the id.
 */
#include "ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Linkora::Platform
{
unsigned currentThreadId()
{
    return (unsigned) ::syscall (SYS_gettid);
}
} // namespace Linkora::Platform
