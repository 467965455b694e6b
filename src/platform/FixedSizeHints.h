#pragma once

namespace Linkora::Platform
{
/**
    Keeps the size hints of the toolkit's windows of one size saying so.

    The toolkit writes a window's size hints twice as it places it: first the smallest and
    largest size (one and the same for a window that cannot be resized), then, in a second
    write that replaces the first, only the place and size it asked for. A window manager
    then takes every window for resizable: a tiling one (sway under XWayland, i3) stretched
    the fixed-size window over the screen and left the rest of it blank, where one that
    reads the hints floats it at its size.

    From this call on, a size-hint write of the toolkit's for a window of one size (its peer
    not resizable) also carries that size as its smallest and largest. Message thread, once
    the toolkit's display connection is open; calling it again changes nothing.
*/
void keepFixedSizeHints();
} // namespace Linkora::Platform
