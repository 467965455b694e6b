/*
 * Writes text to standard error unchanged, flushing after each call.
 */
#include "DebugOutput.h"

#include <cstdio>

namespace Linkora::Platform
{
void writeDebugOutput (const char* text)
{
    std::fputs (text, stderr);
    std::fflush (stderr);
}
} // namespace Linkora::Platform
