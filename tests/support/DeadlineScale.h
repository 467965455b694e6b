#pragma once

#include <cstdlib>

namespace Linkora::Test
{
/** How much longer than on a plain build a wait may last before it gives up: sanitizer
    builds run several times slower, and LINKORA_TEST_TIME_FACTOR (a number, 1 or more)
    stretches every deadline further on a machine busy with other work. Standard C++ alone,
    so that the tests of the simulated plug-ins, which link no program code, share it. */
inline double deadlineScale()
{
    static const double scale = []
    {
        double s = 1.0;
#if defined(__SANITIZE_THREAD__)
        s = 4.0;
#elif defined(__SANITIZE_ADDRESS__)
        s = 3.0;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
        s = 4.0;
#elif __has_feature(address_sanitizer)
        s = 3.0;
#endif
#endif
        if (const char* factor = std::getenv ("LINKORA_TEST_TIME_FACTOR"))
        {
            const double f = std::atof (factor);
            s *= f > 1.0 ? f : 1.0;
        }
        return s;
    }();
    return scale;
}
} // namespace Linkora::Test
