#include "UsbTreeError.h"

#include <cstdarg>
#include <cstdio>

namespace Linkora::Platform
{
UsbTreeError::UsbTreeError (const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start (args, format);
    // vsnprintf cuts at the buffer and always terminates.
    std::vsnprintf (m_message, sizeof (m_message), format, args);
    va_end (args);
}
} // namespace Linkora::Platform
