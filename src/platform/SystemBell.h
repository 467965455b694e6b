#pragma once

#include <functional>

namespace Linkora::Platform
{
/**
    Rings the bell of the X display the program's windows are on, at the user's bell volume:
    the beep a refused entry gives. (The toolkit's stock alert sound on Linux only writes a
    bell character to standard output, which nobody hears.) Nothing without a display.
    Message thread.
*/
void ringBell();

/** Replaces what ringBell does (tests count the beeps); null rings the X bell again. Answers
    the ringer it replaced. Message thread. */
std::function<void()> setBellRinger (std::function<void()> ringer);
} // namespace Linkora::Platform
