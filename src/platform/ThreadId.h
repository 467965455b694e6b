#pragma once

namespace Linkora::Platform
{
/** The kernel's id of the calling thread (what tools such as top and gdb show). */
unsigned currentThreadId();
} // namespace Linkora::Platform
