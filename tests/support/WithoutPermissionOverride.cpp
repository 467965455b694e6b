/*
 * Drops two capabilities from the calling thread's effective set through raw system calls and puts
 * the saved sets back on destruction.
 */
#include "WithoutPermissionOverride.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Linkora::Test
{
WithoutPermissionOverride::WithoutPermissionOverride()
{
    if (::syscall (SYS_capget, &m_header, m_saved) != 0)
        return;
    __user_cap_data_struct lowered[2] = { m_saved[0], m_saved[1] };
    // The permitted bits stay, so the destructor may raise these again.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_lowered = ::syscall (SYS_capset, &m_header, lowered) == 0;
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    if (m_lowered)
        ::syscall (SYS_capset, &m_header, m_saved);
}
} // namespace Linkora::Test
