#pragma once

namespace Linkora::Platform
{
/** Sends a text to the debugger output; on Linux that is standard error. */
void writeDebugOutput (const char* text);

/** Attaches to the parent's console; a Linux process already shares its parent's terminal. */
inline void attachParentConsole() {}
} // namespace Linkora::Platform
