#pragma once

#include <juce_core/juce_core.h>

#include <linux/capability.h>

namespace Linkora::Test
{
/** While it lives, the calling thread is held to the file permissions even as root: the
    capabilities that pass them by leave its effective set, and come back at its end.
    Capabilities are per thread, so nothing else in the process changes. */
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();

private:
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;

    JUCE_DECLARE_NON_COPYABLE (WithoutPermissionOverride)
};
} // namespace Linkora::Test
