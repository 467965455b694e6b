#pragma once

#include <vector>

namespace Linkora::Platform
{
/**
    Stacks the program's top-level windows in the order given, the first on top of every
    other window and each next one right under the one before. `topFirst` holds native window
    handles; null handles and repeats are skipped. The toolkit's own "put this behind that"
    restacks the two the other way round on X11, so a box that should sit under another ends
    up over it; this is the order done right. Nothing without a display. Message thread.
*/
void stackWindows (const std::vector<void*>& topFirst);

/**
    Stacks `under` right under `window`, in the order given, and leaves `window` where it
    stands among the other windows: the windows that go with a window (a box's shadow) are
    put beneath it without raising it over windows that are above it. The toolkit's "put this
    behind that" would put them over it on X11. Null handles are skipped. Nothing without a
    display. Message thread.
*/
void stackUnder (void* window, const std::vector<void*>& under);
} // namespace Linkora::Platform
